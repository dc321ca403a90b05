#!/usr/bin/env python3
"""Adds seeds from a recorded drovik-update trace: the first frame of each
kind the drum sent, for the port and the trace's own naming of frames.

    build/cli/drovik-update --simulate --trace /tmp/update.trace
    python3 fuzz/seeds_from_trace.py /tmp/update.trace

Run from the repository root.
"""
import os
import re
import sys

LINE = re.compile(r'^[0-9.]+ ([<>]) ((?:[0-9A-F]{2} ?)+)  (.*)$')


def main(path):
    seen = set()
    with open(path) as trace:
        for line in trace:
            match = LINE.match(line.rstrip('\n'))
            if not match or match.group(1) != '<':
                continue
            kind = match.group(3)
            if kind in seen:
                continue
            seen.add(kind)
            frame = bytes.fromhex(match.group(2))
            name = 'trace_' + re.sub(r'[^a-z0-9]+', '_', kind.lower()).strip('_')
            for target in ('port_receive_fuzz', 'trace_line_fuzz'):
                folder = os.path.join('fuzz', 'corpus', target)
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, name), 'wb') as seed:
                    seed.write(frame)
    print(f'{len(seen)} kinds of frame from {path}')


if __name__ == '__main__':
    main(sys.argv[1])
