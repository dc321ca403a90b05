#!/usr/bin/env python3
"""Prints the benchmarks' figures side by side, with the whole update over
each link model held against the link's floor.

    report.py FRAME_JSON ROUND_TRIP_JSON TRANSFER_JSON UPDATE_JSON PEAK_KB SIMULATE_SECONDS
"""
import json
import sys

# The whole update over a timed link, by benchmark, as the table names it.
UPDATES = [
    ('BM_UpdateOverUsb', 'whole update over USB-MIDI'),
    ('BM_UpdateOverFivePinCut', 'update over 5-pin MIDI, 1/16 of the image'),
    ('BM_UpdateOverFivePin/', 'whole update over 5-pin MIDI'),
]


def load(path):
    with open(path) as file:
        return {b['name']: b for b in json.load(file)['benchmarks']}


def per_op(bench):
    scale = {'ns': 1e-3, 'us': 1, 'ms': 1e3}[bench['time_unit']]
    return bench['real_time'] * scale  # microseconds


def update_rows(updates):
    """A row for each update that ran: wall time, floor, and the host's CPU."""
    rows = []
    for prefix, name in UPDATES:
        bench = next((v for k, v in updates.items() if k.startswith(prefix)), None)
        if bench is None or 'error_message' in bench:
            continue
        rows.append((name,
                     f"{bench['wall_s']:.1f} s, floor {bench['floor_s']:.1f} s "
                     f"(×{bench['wall_over_floor']:.3f}), "
                     f"{bench['host_cpu_us_per_block']:.0f} µs host CPU per block, "
                     f"{bench['host_loop_wakes_per_block']:.2f} loop and "
                     f"{bench['host_ports_wakes_per_block']:.2f} MIDI-thread wakes per block"))
    return rows


def main(frame_json, trip_json, transfer_json, update_json, peak_kb, simulate_seconds):
    frame, trips, transfer = load(frame_json), load(trip_json), load(transfer_json)
    updates = load(update_json)
    find = lambda table, prefix: next(v for k, v in table.items() if k.startswith(prefix))
    in_process = find(transfer, 'BM_TransferInProcess')
    jack = find(transfer, 'BM_TransferOverJack')
    virtual = find(trips, 'BM_VirtualRoundTrip')
    jack_trip = find(trips, 'BM_JackRoundTrip')
    rows = [
        ('CRC-16 of a 126-byte frame', f"{per_op(find(frame, 'BM_Crc16')):.2f} µs"),
        ('building a full data frame', f"{per_op(find(frame, 'BM_BuildDataFrame')):.2f} µs"),
        ('receiving one acknowledgement',
         f"{per_op(find(frame, 'BM_ReceiveAcknowledgement')):.2f} µs"),
        ('tracing a full data frame',
         f"{per_op(find(frame, 'BM_TraceAFullFrame')):.2f} µs"),
        ('round trips, virtual backend', f"{virtual['items_per_second']:,.0f} per second"),
        ('round trip, JACK at 64 frames',
         f"{jack_trip['ms_per_round_trip']:.2f} ms = "
         f"{jack_trip['periods_per_round_trip']:.1f} periods"),
        ('whole image in process (no link delay)',
         f"{in_process['blocks_per_second']:,.0f} blocks/s, "
         f"{in_process['cpu_us_per_block']:.0f} µs CPU per block (the drum's included), "
         f"{in_process['wakes_per_block']:.2f} wakes per block"),
        ('whole image over JACK at 64 frames',
         f"{jack['blocks_per_second']:,.0f} blocks/s = "
         f"{jack['ratio_to_one_block_per_period']:.2f} blocks per period "
         f"(×{0.5 / jack['ratio_to_one_block_per_period']:.3f} "
         f"the two-period floor), {jack['cpu_us_per_block']:.0f} µs host CPU and "
         f"{jack['wakes_per_block']:.1f} host wakes per block"),
        ('drovik-update --simulate (real pauses)',
         f"{float(simulate_seconds):.1f} s, peak {int(peak_kb) / 1024:.1f} MB resident"),
    ] + update_rows(updates)
    width = max(len(name) for name, _ in rows)
    print(f"| {'measure'.ljust(width)} | figure |")
    print(f"|{'-' * (width + 2)}|---|")
    for name, figure in rows:
        print(f"| {name.ljust(width)} | {figure} |")


if __name__ == '__main__':
    main(*sys.argv[1:])
