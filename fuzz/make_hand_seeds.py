#!/usr/bin/env python3
"""Writes the hand-made seed files into fuzz/seeds/<target>/: small files
that reach the corners ImageMagick never writes (truncations, odd header
sizes, runs across lines, LZW table overflow, fonts of odd cell sizes)."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds")


def write(target, name, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, pixels, colours=0, offset=None, compression=0):
    palette = bytes(i & 0xFF for i in range(4 * colours))
    offset = 54 + len(palette) if offset is None else offset
    header = b"BM" + struct.pack("<IHHI", 54 + len(palette) + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 0, 0, colours, 0)
    return header + info + palette + pixels


write("bmp", "8bit_3x2", bmp(3, 2, 8, bytes([1, 2, 3, 0, 4, 5, 6, 0]), 256))
write("bmp", "4bit_5x1", bmp(5, 1, 4, bytes([0x12, 0x34, 0x50, 0]), 16))
write("bmp", "24bit_2x2", bmp(2, 2, 24, bytes(range(16))))
write("bmp", "top_down", bmp(2, -2, 24, bytes(range(16))))
write("bmp", "header_only", bmp(4000, 4000, 8, b"", 0))
write("bmp", "rle8", bmp(4, 2, 8, bytes([2, 7, 0, 0, 2, 9, 0, 1]), 256, compression=1))
write("bmp", "truncated", bmp(3, 2, 8, b"", 256)[:30])

# GIF87a: a 2 x 2 image, root size 2: clear, 0, 1, 2, 3, end.
screen = b"GIF87a" + struct.pack("<HHBBB", 2, 2, 0x81, 0, 0) + bytes(range(12))
image = b"," + struct.pack("<HHHHB", 0, 0, 2, 2, 0)
write("gif", "2x2", screen + image + bytes([2, 3, 0x44, 0x0C, 0x05, 0]) + b";")
write("gif", "interlaced", screen + b"," + struct.pack("<HHHHB", 0, 0, 2, 9, 0x40) + bytes([2, 2, 0x44, 0x01, 0]) + b";")
write("gif", "offset_image", screen + b"," + struct.pack("<HHHHB", 30000, 65535, 3, 3, 0) + bytes([2, 1, 0x44, 0]) + b";")
write("gif", "root_11", screen + image + bytes([11, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0]) + b";")
write("gif", "no_image", screen + b";")
# Clear codes never sent: the table fills up past 4095.
write("gif", "table_full", screen + image + bytes([2, 255]) + bytes([0x55] * 255) + bytes([255]) + bytes([0xAA] * 255) + b"\0;")


def pcx(width, height, data, palette=True):
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + struct.pack("<BBHH", 0, 1, (width + (width & 1)) & 0xFFFF, 1) + bytes(58)
    tail = (b"\x0c" + bytes(range(256)) * 3) if palette else b""
    return header + data + tail


write("pcx", "3x2_runs", pcx(3, 2, bytes([0xC3, 5, 0xC1, 0xC0, 1, 2, 3, 0])))
write("pcx", "run_across_lines", pcx(2, 3, bytes([0xFF, 7])))
write("pcx", "no_palette", pcx(2, 2, bytes([1, 2, 3, 4]), palette=False))
write("pcx", "huge", pcx(65535, 65535, bytes([0xC2, 1])))
write("pcx", "header_only", pcx(4, 4, b"", palette=False)[:128])

glyphs = bytes((c * 7 + row) & 0xFF for c in range(256) for row in range(16))
write("font", "8x16", struct.pack("<HH", 8, 16) + glyphs)
write("font", "8x8_short", struct.pack("<HH", 8, 8) + glyphs[:100])
write("font", "wide_tall", struct.pack("<HH", 0xFFFF, 0x7FFF) + glyphs)
write("font", "zero", struct.pack("<HH", 0, 0))
write("font", "one_by_one", struct.pack("<HH", 1, 1) + bytes([0xFF] * 256))
