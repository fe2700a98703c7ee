#!/usr/bin/env python3
"""Decodes pictures with Pillow into binary PPM (P6) files, for the end-to-end
tests to compare the screen and the program's files with pixels that neither
the program's own decoders nor the system's had a part in.

    decode_picture.py PICTURE OUT.ppm
    decode_picture.py --serve FOLDER

A comment after the magic number records the source file's size and CRC-32,
so a test can check that the pixels belong to the very bytes the program
carries. The build decodes the backdrop tile the first way.

With --serve it decodes, until it is stopped, every NAME.in that appears in
FOLDER into NAME.ppm (or, when the picture cannot be decoded, NAME.error
saying why), each written under another name and renamed when complete, and
deletes NAME.in. scripts/e2e runs it beside the test program, which hands it
the files to decode there: a test under Wine then needs to start no Linux
program itself.
"""

import os
import sys
import time
import zlib

from PIL import Image


def decode(source, target):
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


def serve(folder):
    while True:
        names = [entry.name for entry in os.scandir(folder) if entry.name.endswith(".in")]
        for name in names:
            source = os.path.join(folder, name)
            stem = os.path.join(folder, name[:-len(".in")])
            try:
                decode(source, stem + ".ppm")
            except Exception as problem:  # the test reads why
                with open(stem + ".error.part", "w") as f:
                    f.write("%s: %s" % (type(problem).__name__, problem))
                os.replace(stem + ".error.part", stem + ".error")
            os.remove(source)
        if not names:
            time.sleep(0.005)


def main():
    if sys.argv[1] == "--serve":
        serve(sys.argv[2])
    else:
        decode(sys.argv[1], sys.argv[2])


if __name__ == "__main__":
    main()
