#!/usr/bin/env python3
"""Draws the folder search's animation: a magnifier circling over a folder of papers, 16 frames of
64 x 64 pixels, and writes it as an AVI of RLE8 frames to resources/animation/findcomp.avi.

Standard library only; the output is the same on every run, so the committed file can be checked
against it.
"""
import math
import os
import struct
import sys

W = H = 64
FRAMES = 16
FRAME_US = 100_000  # 10 frames a second

BASE = [
    (0xC0, 0xC0, 0xC0),  # 0 background: the classic light grey
    (0x00, 0x00, 0x00),  # 1 outline
    (0xA0, 0x78, 0x20),  # 2 folder, dark
    (0xF0, 0xC8, 0x50),  # 3 folder
    (0xF8, 0xE0, 0xA0),  # 4 folder, light
    (0xFF, 0xFF, 0xFF),  # 5 paper
    (0x80, 0x90, 0xA0),  # 6 lines on the paper
    (0x30, 0x30, 0x30),  # 7 magnifier rim, dark
    (0x98, 0x98, 0x98),  # 8 magnifier rim, light
    (0x70, 0x30, 0x10),  # 9 handle
    (0xB0, 0x58, 0x20),  # 10 handle, light
    (0x80, 0x80, 0x80),  # 11 shadow
]
LENS_TINT = (0xB0, 0xE0, 0xFF)
TINT = len(BASE)  # index of the tinted copy of colour 0; colour k seen through the lens is TINT + k
HIGHLIGHT = 2 * len(BASE)


def palette():
    pal = list(BASE)
    for r, g, b in BASE:
        pal.append(tuple(int(round(c * 0.7 + t * 0.3)) for c, t in zip((r, g, b), LENS_TINT)))
    pal.append((0xFF, 0xFF, 0xFF))  # the glint on the glass
    return pal


def scene(x, y):
    """The still picture: a folder with two sheets sticking out, on the background."""
    if 10 <= x <= 58 and 54 <= y <= 56:
        return 11  # shadow under the folder
    # back panel with its tab
    if 8 <= x <= 24 and 14 <= y <= 17:
        return 1 if x in (8, 24) or y == 14 else 2
    back = 8 <= x <= 56 and 17 <= y <= 52
    # sheets of paper
    for left, top, right in ((14, 9, 46), (20, 12, 52)):
        if left <= x <= right and top <= y <= 40:
            if x in (left, right) or y == top:
                return 1
            if (y - top) % 4 == 2 and left + 3 <= x <= right - 3:
                return 6
            return 5
    # front panel, leaning back a little at the top
    slant = (52 - y) // 6
    if 24 <= y <= 53 and 6 + slant <= x <= 54 - slant:
        if y in (24, 53) or x in (6 + slant, 54 - slant):
            return 1
        return 4 if y < 28 else 3
    if back:
        return 1 if x in (8, 56) or y == 17 else 2
    return 0


def dist_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def frame(i):
    t = 2 * math.pi * i / FRAMES
    cx = 28 + 12 * math.cos(t)
    cy = 28 + 8 * math.sin(t)
    r = 10.5
    hx0, hy0 = cx + (r + 1) * 0.707, cy + (r + 1) * 0.707
    hx1, hy1 = hx0 + 10, hy0 + 10
    px = []
    for y in range(H):
        row = []
        for x in range(W):
            xc, yc = x + 0.5, y + 0.5
            d = math.hypot(xc - cx, yc - cy)
            if d <= r - 1.5:
                # the glass magnifies what lies under it
                sx = int(math.floor(cx + (xc - cx) / 1.6))
                sy = int(math.floor(cy + (yc - cy) / 1.6))
                g = math.hypot(xc - (cx - r * 0.4), yc - (cy - r * 0.4))
                row.append(HIGHLIGHT if g < 2.2 else TINT + scene(sx, sy))
            elif d <= r + 1.0:
                row.append(8 if (xc - cx) + (yc - cy) < -4 else 7)
            else:
                h = dist_to_segment(xc, yc, hx0, hy0, hx1, hy1)
                if h <= 2.3:
                    row.append(10 if h < 0.9 and (xc - yc) > (hx0 - hy0) - 0.5 else 9)
                else:
                    row.append(scene(x, y))
        px.append(row)
    return px


def rle8(pixels):
    """Encodes a whole frame (every pixel given), rows bottom-up as the format stores them."""
    out = bytearray()
    for n, row in enumerate(reversed(pixels)):
        i = 0
        while i < W:
            run = 1
            while i + run < W and run < 255 and row[i + run] == row[i]:
                run += 1
            if run >= 3 or i + run == W:
                out += bytes((run, row[i]))
                i += run
                continue
            # literal stretch until the next run of three
            j = i
            while j < W and j - i < 255:
                if j + 2 < W and row[j] == row[j + 1] == row[j + 2]:
                    break
                j += 1
            lit = row[i:j]
            if len(lit) < 3:
                for c in lit:
                    out += bytes((1, c))
            else:
                out += bytes((0, len(lit))) + bytes(lit)
                if len(lit) % 2:
                    out += b"\0"
            i = j
        out += b"\0\1" if n == H - 1 else b"\0\0"
    return bytes(out)


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def lst(kind, *parts):
    body = kind + b"".join(parts)
    return b"LIST" + struct.pack("<I", len(body)) + body


def build():
    pal = palette()
    frames = [rle8(frame(i)) for i in range(FRAMES)]
    biggest = max(len(f) for f in frames)

    avih = struct.pack("<10I4I", FRAME_US, biggest * 10, 0, 0x10, FRAMES, 0, 1, biggest + 8, W, H, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", b"\0\0\0\0", 0, 0, 0, 0, 1, 1_000_000 // FRAME_US, 0,
                       FRAMES, biggest, 0xFFFFFFFF, 0, 0, 0, W, H)
    bih = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 1, W * H, 2835, 2835, len(pal), 0)
    strf = bih + b"".join(struct.pack("<4B", b, g, r, 0) for r, g, b in pal)
    hdrl = lst(b"hdrl", chunk(b"avih", avih), lst(b"strl", chunk(b"strh", strh), chunk(b"strf", strf)))

    movi_chunks = []
    index = bytearray()
    offset = 4  # offsets count from the "movi" fourcc
    for f in frames:
        c = chunk(b"00dc", f)
        index += struct.pack("<4sIII", b"00dc", 0x10, offset, len(f))
        offset += len(c)
        movi_chunks.append(c)
    movi = lst(b"movi", *movi_chunks)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", bytes(index))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources", "animation", "findcomp.avi")
    data = build()
    with open(out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(out + ".tmp", out)
    print(f"{out}: {len(data)} bytes, {FRAMES} frames of {W} x {H}")


if __name__ == "__main__":
    main()
