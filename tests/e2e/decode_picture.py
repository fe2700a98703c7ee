#!/usr/bin/env python3
"""Decodes a picture with Pillow into a binary PPM (P6) file, for the end-to-end
tests to compare the screen with pixels that the program's own decoder had no
part in.

    decode_picture.py PICTURE OUT.ppm

A comment after the magic number records the source file's size and CRC-32,
so a test can check that the pixels belong to the very bytes the program
carries. The file is written under another name and renamed when complete,
so a test that starts this script sees either no OUT.ppm or the whole of it;
when the picture cannot be decoded, OUT.ppm.error says why instead.
"""

import os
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
    partial = target + ".part"
    with open(partial, "wb") as f:
        f.write(header.encode("ascii") + pixels)
    os.replace(partial, target)


if __name__ == "__main__":
    try:
        main()
    except Exception as problem:
        with open(sys.argv[2] + ".error.part", "w") as f:
            f.write("%s: %s" % (type(problem).__name__, problem))
        os.replace(sys.argv[2] + ".error.part", sys.argv[2] + ".error")
        raise
