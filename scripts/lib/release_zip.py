"""Writes a zip whose bytes depend only on its inputs: entries in the order
given, every entry dated from SOURCE_DATE_EPOCH (UTC), no owner or Unix
permissions, the same compression each time.

    release_zip.py OUT.zip FOLDER FILE...   (entries are FOLDER/<the file's base name>)

One folder holds them all, so the zip unpacked where the browser saved it
(Downloads) puts the program in a folder of its own, not beside whatever
else is there.
"""
import os
import sys
import time
import zipfile


def main(out, folder, files):
    # The zip format's clock starts in 1980 and counts even seconds.
    epoch = max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800)
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(out + ".tmp", "w") as archive:
        for path in files:
            entry = zipfile.ZipInfo(folder + "/" + os.path.basename(path), date_time=stamp)
            entry.create_system = 0  # MS-DOS: what Windows' own zip tools write
            entry.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
