#!/usr/bin/env python3
"""Writes the small, valid OS image that a test's drovik-update is built with,
as if it had been given to the build: OS 1.24 build 134 in 256 bytes, and a
2-byte data section."""
import struct


def entry(kind, version, build, address, size):
    return struct.pack('>5I', kind, version, build, address, size)


unused = entry(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
header = (entry(0, 124, 134, 0x8000, 256) + entry(2, 0, 0, 0x01F00024, 2) + unused + unused)
body = bytes((i * 53 + 7) & 0xFF for i in range(256)) + b'\x56\x78'
with open('supplied_os_image.bin', 'wb') as file:
    file.write(header + body)
