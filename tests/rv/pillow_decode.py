#!/usr/bin/python3
"""Pillow's decode of each picture, as the reference of the picture tests.

    pillow_decode.py OUT FILE...

Writes OUT/<n>.rgba for the n-th FILE: a line "WIDTH HEIGHT\\n" and then
red, green, blue, alpha for every pixel, top row first; "refused: WHY\\n"
when Pillow cannot read it. One interpreter for all files keeps it cheap.
"""
import os
import sys

from PIL import Image


def rgba(image):
    # 16-bit grey ("I;16", "I") keeps its high byte, as 8-bit decoders do.
    if image.mode in ("I;16", "I;16B", "I"):
        high = image.tobytes("raw", "I;16B")[0::2]
        image = Image.frombytes("L", image.size, high)
    return image.convert("RGBA")


def main():
    out = sys.argv[1]
    for n, path in enumerate(sys.argv[2:]):
        with open(os.path.join(out, "%d.rgba" % n), "wb") as f:
            try:
                with Image.open(path) as image:
                    image.seek(0)
                    pixels = rgba(image)
                    f.write(b"%d %d\n" % pixels.size)
                    f.write(pixels.tobytes())
            except Exception as error:  # the reason goes to the test's message
                f.write(b"refused: " + str(error).encode() + b"\n")


main()
