#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus from the frames the tests know by heart.

Run from the repository root: python3 fuzz/make_seeds.py
"""
import os

FRAMES = {
    # host requests
    "ctrl_qry_version": "F0 33 7F 1A 07 00 00 58 F7",
    "ctrl_qry_protocol": "F0 33 7F 1A 07 00 02 48 F7",
    "ctrl_req_reboot_4": "F0 33 7F 1A 07 00 04 04 71 F7",
    "ctrl_qry_boot_loader_version": "F0 33 7F 1A 07 00 06 04 42 F7",
    "it_qry_info": "F0 33 7F 1A 02 01 00 34 F7",
    "it_any_device": "F0 33 7F 7F 02 01 00 46 F7",
    "it_req_xfr_begin": "F0 33 7F 1A 02 01 02 00 00 00 00 00 00 00 00 20 00 00 00 00 40 00 00 2E F7",
    "it_req_erase": "F0 33 7F 1A 02 01 08 00 00 00 00 00 00 00 00 00 00 20 3A F7",
    "it_req_xfr_data": "F0 33 7F 1A 02 01 04 00 00 00 00 18 30 58 4C 30 0B F7",
    "it_req_xfr_end": "F0 33 7F 1A 02 01 06 00 49 40 2B F7",
    "ui_req_begin": "F0 33 7F 1A 06 01 00 5A F7",
    "ui_set_text": "F0 33 7F 1A 06 01 06 00 00 00 00 00 00 10 45 72 61 73 69 6E 67 2E 2E 2E 20 20 20 20 20 20 79 F7",
    "ui_set_progress": "F0 33 7F 1A 06 01 07 00 01 00 32 63 F7",
    "protocol_16": "F0 33 7F 1A 10 01 00 22 F7",
}

# selector (0: image transfer, 1: display, 2: control), version, type, payload
PAYLOADS = {
    "ctrl_rpy_version": "02 00 01 00 00 00 00 00 04 00 00 40 40 00 01 60 00 00 00 00 00",
    "ctrl_rpy_component_version": "02 00 07 00 00 40 40 00 01 60",
    "ctrl_rpy_protocol": "02 00 03 04 02 01 06 01 07 00 14 05",
    "it_ack": "00 01 05 00 00 20",
    "it_rpy_info": "00 01 01 00 00 20 00 00 00 00 00 00 01 00 00 00 00 00 02 00 00 00 00 00 00 00 00",
    "it_rpy_info_v3": "00 03 01 00 00 20 00 00 00 00 00 00 01 00 00 00 00 00 02 00 00 00 00 00 00 00 00",
    "it_ack_mem_dump": "00 01 0F 00 00 00 00 00 00 00 18 30 58 4C 30",
    "it_req_mem_write": "00 01 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 18 30 58 4C 30",
    "it_rpy_checksum": "00 01 0D 00 00 00 00 01 00",
    "ui_rpy_info": "01 01 05 00 00 00 00 01 00 02 10",
    "ui_ack_begin": "01 01 01 00 00 00 05",
    "ui_req_text": "01 01 06 00 00 00 00 00 00 03 61 62 63",
}


def write(folder, name, hex_text):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(int(b, 16) for b in hex_text.split()))


for name, frame in FRAMES.items():
    write("fuzz/corpus/port_receive_fuzz", name, frame)
for name, payload in PAYLOADS.items():
    write("fuzz/corpus/protocol_dispatch_fuzz", name, payload)
