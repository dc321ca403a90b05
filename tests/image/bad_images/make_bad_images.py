#!/usr/bin/env python3
"""Writes the broken OS images that the programs are built with in the tests."""
import struct


def entry(kind, version, build, address, size):
    return struct.pack('>5I', kind, version, build, address, size)


unused = entry(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
os_section = entry(0, 124, 134, 0x8000, 256)
data_section = entry(2, 0, 0, 0x01F00024, 2)
body = bytes((i * 37) & 0xFF for i in range(256)) + b'\x12\x34'
whole = os_section + data_section + unused + unused + body

images = {
    # The header cut off half-way.
    'shorter_than_header.bin': whole[:40],
    # The OS section claims 256 bytes; the file ends 100 bytes in.
    'sections_past_end.bin': os_section + data_section + unused + unused + body[:100],
    # An unused entry before the sections.
    'unused_entry_first.bin': unused + os_section + data_section + unused + body,
}
for name, image in images.items():
    with open(name, 'wb') as file:
        file.write(image)
