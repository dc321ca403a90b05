#!/usr/bin/env python3
"""Writes the hostile-drum fuzzer's seeds: inputs that each take one action
on one message of a whole update (fuzz/hostile_conversation.h says what the
bytes mean).

Run from the repository root: python3 fuzz/make_conversation_seeds.py

A whole update with the drum's display, all delivered, crosses the link in
this order (0 is the first message, either way):
  0-7    the versions and the mode, host and drum in turn
  8      host: reboot into update mode       9-12  mode and protocols again
  13-16  display opened                      17-18 memory information
  19-20  display text and bar (unanswered)   21-22 erase, acknowledged
  24-25  first section announced            27-28 its first data frame, acknowledged
  30-31, 33-34, 36-37  its other data frames 39-40 its end
  41-48  the second section                  49-50 display closed
  51     host: reboot into the OS            52-53 the new OS asked its version
"""
import os

DELIVER, DROP, DELAY, DUPLICATE, CORRUPT, REPLACE, FIELD, STRAY, VANISH, RESTART_OS, RESTART_UPDATE = range(11)
# Delay indexes: 5, 40, 300, 1000, 2600, 5100, 19900, 20100, 26000, 61000 ms.
# Gone indexes: 200, 1000, 3000, 8000, 30000 ms (high bit: back renumbered).
STARTS_IN_UPDATE_MODE, NO_DISPLAY, VANISHES_AT_RESTARTS, RENUMBERED, DEAF = 1, 2, 4, 8, 16


def at(message, *actions, setup=0):
    """Delivers every message before the one numbered, then acts on it (and
    on the ones after it, as the actions go on)."""
    return bytes([setup] + [DELIVER] * message + list(actions))


SEEDS = {
    "all_delivered": b"",
    "starts_in_update_mode_without_display": bytes([STARTS_IN_UPDATE_MODE | NO_DISPLAY]),
    "vanishes_renumbered_and_deaf_at_restarts": bytes([VANISHES_AT_RESTARTS | RENUMBERED | DEAF]),
    "data_ack_dropped": at(28, DROP),
    "data_ack_just_inside_the_time_out": at(28, DELAY, 6),
    "data_ack_just_past_the_time_out": at(28, DELAY, 7),
    "data_ack_duplicated": at(28, DUPLICATE, 0),
    "data_frame_corrupted": at(27, CORRUPT, 20, 0x10),
    "mode_after_reboot_corrupted": at(10, CORRUPT, 8, 0x04),
    "data_ack_replaced": at(28, REPLACE, 3),
    "data_ack_status_changed": at(28, FIELD, 0, 1),
    "new_version_changed": at(53, FIELD, 2, 0x33),
    "stray_reply_during_the_erase": at(21, STRAY, 7, 1),
    "ports_gone_while_erasing": at(21, VANISH, 1),
    "ports_gone_at_the_reboot_renumbered": at(8, VANISH, 0x83),
    # A data frame goes twice; the first acknowledgement is held, the ports
    # go with the answer to the copy, and the held one arrives once they are
    # back, after the update failed.
    "ack_after_ports_came_back": at(27, DUPLICATE, 0, DELAY, 5, VANISH, 2),
    "drum_restarts_into_its_os_while_sending": at(30, RESTART_OS),
    "drum_restarts_into_update_mode_at_the_end": at(51, RESTART_UPDATE),
}

folder = "fuzz/corpus/update_conversation_fuzz"
os.makedirs(folder, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
