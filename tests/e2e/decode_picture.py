#!/usr/bin/env python3
"""Decodes a picture with Pillow into a binary PPM (P6) file, for the end-to-end
tests to compare the screen with pixels that the program's own decoder had no
part in.

    decode_picture.py PICTURE OUT.ppm

A comment after the magic number records the source file's size and CRC-32,
so a test can check that the pixels belong to the very bytes the program
carries.
"""

import sys
import zlib

from PIL import Image


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        data = f.read()
    with Image.open(source) as picture:
        rgb = picture.convert("RGB")
        width, height = rgb.size
        pixels = rgb.tobytes()
    header = "P6\n# source %d bytes crc32 %08x\n%d %d\n255\n" % (
        len(data), zlib.crc32(data) & 0xFFFFFFFF, width, height)
    with open(target, "wb") as f:
        f.write(header.encode("ascii") + pixels)


if __name__ == "__main__":
    main()
