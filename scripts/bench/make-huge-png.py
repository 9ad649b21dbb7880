#!/usr/bin/env python3
"""Writes PNG files of 16000 x 16000 RGB pixels that compress to under 1 MB each: pictures within
the engine's cap per picture whose decoded pixels cost a gigabyte, for measuring the peak memory
of the paths that decode many pictures (vv-bench page, convert, the thumbnail viewer).

Usage: scripts/bench/make-huge-png.py [DATA_DIR] [COUNT]   (default: bench/data/huge16k, 12)

Each row is a gradient stored with the "Sub" filter, so every row but its first pixel is the
same few bytes over and over; the files differ by a shift of the gradient. Written under a
temporary name and renamed; an existing file is kept.
"""
import os
import struct
import sys
import zlib

SIDE = 16000


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, shift):
    ihdr = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 2, 0, 0, 0)  # 8-bit RGB, not interlaced
    packer = zlib.compressobj(9)
    # Pixel x of row y is ((x + y + shift) & 255, 2x & 255, y & 255); after the Sub filter every
    # byte past the first pixel is the step (1, 2, 0).
    tail = bytes((1, 2, 0)) * (SIDE - 1)
    idat = []
    for y in range(SIDE):
        first = bytes(((y + shift) & 255, 0, y & 255))
        idat.append(packer.compress(b"\x01" + first + tail))
    idat.append(packer.flush())
    data = b"".join(idat)
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", ihdr))
        for at in range(0, len(data), 1 << 20):
            out.write(chunk(b"IDAT", data[at:at + (1 << 20)]))
        out.write(chunk(b"IEND", b""))
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "bench", "data", "huge16k")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        path = os.path.join(folder, "huge%02d.png" % (i + 1))
        if not os.path.exists(path):
            write_png(path, 17 * i)
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
