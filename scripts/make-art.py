#!/usr/bin/env python3
"""Draws Vistrel-View's own artwork: the 29 file-type badges, the program icon, the toolbar icons, the
dialog backdrop and the pictures of the splash screen, the about box and the tips window, plus the
resources.qrc that lists them.

Only the standard library is used: a small PNG writer (zlib + struct), pixel and anti-aliased shape
primitives and a bitmap font defined below. No fonts, no image library, no randomness, and on floats only
+, -, *, / and sqrt (IEEE rounds those the same way everywhere), so every run writes the same bytes.

    python3 scripts/make-art.py            rewrites resources/ in the source tree
    python3 scripts/make-art.py --out DIR  writes the same files under DIR (used by the tests)
"""

import argparse
import os
import struct
import sys
import zlib
from math import sqrt

# ---------------------------------------------------------------------------------------------------------
# PNG writer

def _chunk(kind, data):
    return (struct.pack('>I', len(data)) + kind + data
            + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(rows, bpp):
    """Per row, the filter with the smallest sum of absolute differences (the usual heuristic)."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        n = len(row)
        cands = []
        cands.append((0, row))
        sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(n))
        cands.append((1, sub))
        up = bytes((row[i] - prev[i]) & 255 for i in range(n))
        cands.append((2, up))
        avg = bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 255
                    for i in range(n))
        cands.append((3, avg))
        pae = bytes((row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i],
                                     prev[i - bpp] if i >= bpp else 0)) & 255 for i in range(n))
        cands.append((4, pae))
        best = min(cands, key=lambda c: (sum(b if b < 128 else 256 - b for b in c[1]), c[0]))
        out.append(best[0])
        out += best[1]
        prev = row
    return bytes(out)


def encode_png(w, h, pixels):
    """pixels: w*h (r, g, b, a) tuples, row by row. Writes a palette PNG (1, 2, 4 or 8 bits, as few as
    the colours allow) when there are at most 256 colours, otherwise RGB or RGBA."""
    first = {}
    for p in pixels:
        if p not in first:
            first[p] = len(first)
    sig = b'\x89PNG\r\n\x1a\n'
    if len(first) <= 256:
        n = len(first)
        depth = 1 if n <= 2 else 2 if n <= 4 else 4 if n <= 16 else 8
        # Entries with alpha first, so tRNS stays short; otherwise in order of first appearance.
        order = sorted(first, key=lambda c: (c[3] == 255, first[c]))
        index = {c: i for i, c in enumerate(order)}
        alphas = bytes(c[3] for c in order if c[3] != 255)
        per_byte = 8 // depth
        raw = bytearray()
        for y in range(h):
            raw.append(0)
            row = [index[pixels[y * w + x]] for x in range(w)]
            row += [0] * ((-w) % per_byte)
            for i in range(0, len(row), per_byte):
                b = 0
                for v in row[i:i + per_byte]:
                    b = (b << depth) | v
                raw.append(b)
        body = _chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, 3, 0, 0, 0))
        body += _chunk(b'PLTE', b''.join(bytes(c[:3]) for c in order))
        if alphas:
            body += _chunk(b'tRNS', alphas)
        body += _chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    else:
        opaque = all(p[3] == 255 for p in pixels)
        bpp = 3 if opaque else 4
        rows = []
        for y in range(h):
            r = bytearray()
            for p in pixels[y * w:(y + 1) * w]:
                r += bytes(p[:bpp])
            rows.append(bytes(r))
        body = _chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2 if opaque else 6, 0, 0, 0))
        body += _chunk(b'IDAT', zlib.compress(_filter_rows(rows, bpp), 9))
    return sig + body + _chunk(b'IEND', b'')


# ---------------------------------------------------------------------------------------------------------
# Canvas: straight-alpha RGBA pixels, hard-edged pixel primitives and anti-aliased distance-field shapes

def _rgba(c):
    return tuple(c) if len(c) == 4 else (c[0], c[1], c[2], 255)


def _clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [_rgba(fill)] * (w * h)

    def blend(self, x, y, c, cover=1.0):
        """Paints colour c over pixel (x, y) with the given coverage (0..1)."""
        if not (0 <= x < self.w and 0 <= y < self.h) or cover <= 0.0:
            return
        c = _rgba(c)
        sa = c[3] / 255.0 * cover
        if sa >= 1.0:
            self.px[y * self.w + x] = c
            return
        d = self.px[y * self.w + x]
        da = d[3] / 255.0
        oa = sa + da * (1.0 - sa)
        if oa <= 0.0:
            return
        col = tuple(int(round((c[i] * sa + d[i] * da * (1.0 - sa)) / oa)) for i in range(3))
        self.px[y * self.w + x] = col + (int(round(oa * 255.0)),)

    def get(self, x, y):
        return self.px[y * self.w + x]

    # Hard-edged primitives (inclusive pixel coordinates).
    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.blend(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.blend(x, y0, c)
            self.blend(x, y1, c)
        for y in range(y0 + 1, y1):
            self.blend(x0, y, c)
            self.blend(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.blend(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def sprite(self, x0, y0, rows, colours):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch in colours:
                    self.blend(x0 + i, y0 + j, colours[ch])

    def hard(self, sdf, c, clip=None):
        """Fills the pixels whose centre lies inside the shape (no anti-aliasing)."""
        x0, y0, x1, y1 = clip or (0, 0, self.w - 1, self.h - 1)
        for y in range(max(0, y0), min(self.h - 1, y1) + 1):
            for x in range(max(0, x0), min(self.w - 1, x1) + 1):
                if sdf(x + 0.5, y + 0.5) <= 0.0:
                    self.blend(x, y, c(x, y) if callable(c) else c)

    def fill(self, sdf, c, clip=None):
        """Anti-aliased fill: coverage from the signed distance at the pixel centre (one pixel wide
        ramp). Edges that lie on pixel boundaries stay perfectly crisp."""
        x0, y0, x1, y1 = clip or (0, 0, self.w - 1, self.h - 1)
        for y in range(max(0, y0), min(self.h - 1, y1) + 1):
            for x in range(max(0, x0), min(self.w - 1, x1) + 1):
                cov = _clamp01(0.5 - sdf(x + 0.5, y + 0.5))
                if cov > 0.0:
                    self.blend(x, y, c(x, y) if callable(c) else c, cov)

    def outlined(self, sdf, c, edge, width=1.0):
        """A shape with an outline of the given width drawn outside it."""
        self.fill(lambda x, y: sdf(x, y) - width, edge)
        self.fill(sdf, c)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.px[y * other.w + x]
                if p[3]:
                    self.blend(ox + x, oy + y, p)

    def scaled(self, k):
        out = Canvas(self.w * k, self.h * k)
        for y in range(out.h):
            for x in range(out.w):
                out.px[y * out.w + x] = self.px[(y // k) * self.w + x // k]
        return out

    def png(self):
        clean = [p if p[3] else (0, 0, 0, 0) for p in self.px]
        return encode_png(self.w, self.h, clean)


# Signed distance functions (negative inside), in pixel units; a box runs from edge x0 to edge x1.

def d_circle(cx, cy, r):
    return lambda x, y: sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r


def d_ellipse(cx, cy, rx, ry):
    m = min(rx, ry)
    return lambda x, y: (sqrt(((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2) - 1.0) * m


def d_box(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        ox, oy = max(qx, 0.0), max(qy, 0.0)
        return sqrt(ox * ox + oy * oy) + min(max(qx, qy), 0.0) - r
    return f


def d_seg(ax, ay, bx, by, r):
    """A capsule: the segment a-b thickened to radius r."""
    vx, vy = bx - ax, by - ay
    ll = vx * vx + vy * vy

    def f(x, y):
        t = _clamp01(((x - ax) * vx + (y - ay) * vy) / ll) if ll else 0.0
        dx, dy = x - ax - vx * t, y - ay - vy * t
        return sqrt(dx * dx + dy * dy) - r
    return f


def d_poly(points):
    """A convex polygon (either winding)."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1]
               for i in range(n))
    s = 1.0 if area > 0 else -1.0
    edges = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        ln = sqrt(ex * ex + ey * ey)
        # outward normal
        edges.append((ax, ay, s * ey / ln, -s * ex / ln))

    def f(x, y):
        return max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)
    return f


def d_union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def d_inter(*fs):
    return lambda x, y: max(f(x, y) for f in fs)


def d_minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def d_shell(f, w):
    """A band of width w centred on the outline of f."""
    return lambda x, y: abs(f(x, y)) - w / 2.0


def d_grow(f, k):
    return lambda x, y: f(x, y) - k


def vgrad(y0, y1, c0, c1):
    """Vertical gradient from colour c0 at y0 to c1 at y1 (pixel centres)."""
    def f(x, y):
        t = _clamp01((y + 0.5 - y0) / float(y1 - y0))
        return tuple(int(round(a + (b - a) * t)) for a, b in zip(_rgba(c0), _rgba(c1)))
    return f


# ---------------------------------------------------------------------------------------------------------
# Bitmap font: bold capitals, 9 pixels high, two-pixel stems

FONT = {
    'A': ['..###..', '.##.##.', '##...##', '##...##', '##...##', '#######', '##...##', '##...##',
          '##...##'],
    'B': ['######.', '##...##', '##...##', '##...##', '######.', '##...##', '##...##', '##...##',
          '######.'],
    'C': ['.#####.', '##...##', '##.....', '##.....', '##.....', '##.....', '##.....', '##...##',
          '.#####.'],
    'D': ['#####..', '##..##.', '##...##', '##...##', '##...##', '##...##', '##...##', '##..##.',
          '#####..'],
    'E': ['#######', '##.....', '##.....', '##.....', '######.', '##.....', '##.....', '##.....',
          '#######'],
    'F': ['#######', '##.....', '##.....', '##.....', '######.', '##.....', '##.....', '##.....',
          '##.....'],
    'G': ['.#####.', '##...##', '##.....', '##.....', '##.####', '##...##', '##...##', '##...##',
          '.#####.'],
    'H': ['##...##', '##...##', '##...##', '##...##', '#######', '##...##', '##...##', '##...##',
          '##...##'],
    'I': ['######', '..##..', '..##..', '..##..', '..##..', '..##..', '..##..', '..##..',
          '######'],
    'J': ['....##', '....##', '....##', '....##', '....##', '....##', '##..##', '##..##',
          '.####.'],
    'K': ['##...##', '##..##.', '##.##..', '####...', '###....', '####...', '##.##..', '##..##.',
          '##...##'],
    'L': ['##.....', '##.....', '##.....', '##.....', '##.....', '##.....', '##.....', '##.....',
          '#######'],
    'M': ['##...##', '###.###', '#######', '##.#.##', '##...##', '##...##', '##...##', '##...##',
          '##...##'],
    'N': ['##...##', '##...##', '###..##', '####.##', '##.####', '##..###', '##...##', '##...##',
          '##...##'],
    'O': ['.#####.', '##...##', '##...##', '##...##', '##...##', '##...##', '##...##', '##...##',
          '.#####.'],
    'P': ['######.', '##...##', '##...##', '##...##', '######.', '##.....', '##.....', '##.....',
          '##.....'],
    'Q': ['.#####.', '##...##', '##...##', '##...##', '##...##', '##...##', '##.#.##', '##..##.',
          '.###.##'],
    'R': ['######.', '##...##', '##...##', '##...##', '######.', '##.##..', '##..##.', '##...##',
          '##...##'],
    'S': ['.#####.', '##...##', '##.....', '##.....', '.#####.', '.....##', '.....##', '##...##',
          '.#####.'],
    'T': ['######', '..##..', '..##..', '..##..', '..##..', '..##..', '..##..', '..##..',
          '..##..'],
    'U': ['##...##', '##...##', '##...##', '##...##', '##...##', '##...##', '##...##', '##...##',
          '.#####.'],
    'V': ['##...##', '##...##', '##...##', '##...##', '##...##', '##...##', '.##.##.', '..###..',
          '...#...'],
    'W': ['##...##', '##...##', '##...##', '##...##', '##.#.##', '##.#.##', '#######', '###.###',
          '##...##'],
    'X': ['##...##', '##...##', '.##.##.', '..###..', '..###..', '..###..', '.##.##.', '##...##',
          '##...##'],
    'Y': ['##..##', '##..##', '##..##', '.####.', '..##..', '..##..', '..##..', '..##..',
          '..##..'],
    'Z': ['#######', '.....##', '.....##', '....##.', '...##..', '..##...', '.##....', '##.....',
          '#######'],
    '-': ['.....', '.....', '.....', '.....', '#####', '#####', '.....', '.....', '.....'],
    ' ': ['....'] * 9,
}
FONT_H = 9


def text_width(s, gap):
    return sum(len(FONT[ch][0]) for ch in s) + gap * (len(s) - 1)


def draw_text(cv, x, y, s, colour, gap=1):
    for ch in s:
        cv.sprite(x, y, FONT[ch], {'#': colour})
        x += len(FONT[ch][0]) + gap


# ---------------------------------------------------------------------------------------------------------
# File-type badges: 64 x 32, colours of the 16-colour VGA palette only, transparent background

VGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
       (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
       (255, 85, 255), (255, 255, 85), (255, 255, 255)]
(BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LGREY, DGREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA,
 YELLOW, WHITE) = range(16)

TYPES = ['ART', 'BMP', 'CUR', 'CUT', 'DIB', 'EMF', 'GEM', 'GIF', 'HRZ', 'ICO', 'IFF', 'IMG', 'JPG',
         'LBM', 'MAC', 'MSP', 'PBM', 'PCX', 'PGM', 'PIC', 'PNG', 'PNM', 'PPM', 'RAS', 'RLE', 'TGA', 'TIF',
         'WMF', 'WPG']

# Per type: frame colour, scene, sky, sun (or moon), far land, near land. Scenes: 'hills', 'peaks'
# (mountains with snow), 'sea' (water with the sun's reflection), 'night' (moon and stars).
BADGE_LOOKS = {
    'ART': (BROWN,    'hills', LCYAN,    YELLOW, GREEN,    LGREEN),
    'BMP': (BLUE,     'hills', LCYAN,    YELLOW, GREEN,    LGREEN),
    'CUR': (DGREY,    'peaks', LCYAN,    YELLOW, DGREY,    GREEN),
    'CUT': (MAGENTA,  'sea',   LMAGENTA, YELLOW, BLUE,     LBLUE),
    'DIB': (CYAN,     'hills', WHITE,    YELLOW, CYAN,     LGREEN),
    'EMF': (GREEN,    'peaks', LBLUE,    WHITE,  BLUE,     GREEN),
    'GEM': (BLUE,     'night', BLUE,     WHITE,  DGREY,    GREEN),
    'GIF': (BROWN,    'sea',   LCYAN,    YELLOW, BLUE,     LBLUE),
    'HRZ': (DGREY,    'hills', YELLOW,   LRED,   BROWN,    GREEN),
    'ICO': (BLUE,     'peaks', WHITE,    YELLOW, LBLUE,    LGREEN),
    'IFF': (MAGENTA,  'hills', LCYAN,    YELLOW, MAGENTA,  LMAGENTA),
    'IMG': (CYAN,     'night', BLACK,    YELLOW, BLUE,     DGREY),
    'JPG': (BROWN,    'peaks', LCYAN,    YELLOW, BROWN,    GREEN),
    'LBM': (GREEN,    'sea',   YELLOW,   LRED,   BLUE,     CYAN),
    'MAC': (DGREY,    'hills', WHITE,    BLACK,  DGREY,    LGREY),
    'MSP': (BLACK,    'peaks', WHITE,    DGREY,  DGREY,    LGREY),
    'PBM': (BLACK,    'hills', WHITE,    BLACK,  BLACK,    DGREY),
    'PCX': (RED,      'hills', LBLUE,    YELLOW, GREEN,    LGREEN),
    'PGM': (DGREY,    'sea',   WHITE,    LGREY,  DGREY,    LGREY),
    'PIC': (BROWN,    'night', BLUE,     YELLOW, MAGENTA,  GREEN),
    'PNG': (BLUE,     'sea',   LCYAN,    YELLOW, CYAN,     LCYAN),
    'PNM': (GREEN,    'hills', LMAGENTA, YELLOW, GREEN,    BROWN),
    'PPM': (MAGENTA,  'peaks', LBLUE,    YELLOW, MAGENTA,  GREEN),
    'RAS': (BLACK,    'night', BLACK,    WHITE,  DGREY,    BLUE),
    'RLE': (CYAN,     'sea',   LBLUE,    WHITE,  BLUE,     CYAN),
    'TGA': (RED,      'peaks', YELLOW,   LRED,   BROWN,    RED),
    'TIF': (BLUE,     'hills', LCYAN,    YELLOW, CYAN,     GREEN),
    'WMF': (GREEN,    'night', BLUE,     LCYAN,  GREEN,    LGREEN),
    'WPG': (MAGENTA,  'sea',   YELLOW,   LRED,   MAGENTA,  LMAGENTA),
}


def badge_scene(cv, x0, y0, w, h, look):
    """The landscape inside a badge's frame: w x h pixels from (x0, y0)."""
    _, scene, sky, sun, far, near = look
    V = VGA
    clip = (x0, y0, x0 + w - 1, y0 + h - 1)
    cv.rect(x0, y0, x0 + w - 1, y0 + h - 1, V[sky])
    if scene == 'hills':
        cv.hard(d_circle(x0 + w - 8.5, y0 + 4.5, 3.2), V[sun], clip)
        cv.hard(d_circle(x0 + 8.0, y0 + h + 5.0, 11.0), V[far], clip)
        cv.hard(d_circle(x0 + w + 2.0, y0 + h + 12.0, 18.5), V[near], clip)
    elif scene == 'peaks':
        cv.hard(d_circle(x0 + 6.5, y0 + 4.5, 3.2), V[sun], clip)
        b = y0 + h
        cv.hard(d_poly([(x0 + 5.0, b), (x0 + 16.0, y0 + 3.0), (x0 + 27.0, b)]), V[far], clip)
        cv.hard(d_poly([(x0 + 13.0, y0 + 6.8), (x0 + 16.0, y0 + 3.0), (x0 + 19.0, y0 + 6.8)]), V[WHITE]
                if far != WHITE else V[LGREY], clip)
        cv.hard(d_poly([(x0 + 14.0, b), (x0 + 24.0, y0 + 6.0), (x0 + 34.0, b)]), V[far], clip)
        cv.hard(d_poly([(x0 + 21.6, y0 + 9.0), (x0 + 24.0, y0 + 6.0), (x0 + 26.4, y0 + 9.0)]), V[WHITE]
                if far != WHITE else V[LGREY], clip)
        cv.rect(x0, b - 3, x0 + w - 1, b - 1, V[near])
    elif scene == 'sea':
        horizon = y0 + h // 2 + 1
        cv.hard(d_circle(x0 + w / 2.0, horizon + 0.2, 4.2), V[sun], (x0, y0, x0 + w - 1, horizon - 1))
        cv.rect(x0, horizon, x0 + w - 1, y0 + h - 1, V[far])
        cx = x0 + w // 2
        for half, dy in ((4, 1), (3, 3), (2, 5)):
            if horizon + dy < y0 + h:
                cv.rect(cx - half, horizon + dy, cx + half - 1, horizon + dy, V[sun])
        for wx, wy in ((x0 + 3, horizon + 2), (x0 + 22, horizon + 4), (x0 + 7, horizon + 4),
                       (x0 + 24, horizon + 1)):
            cv.rect(wx, wy, wx + 3, wy, V[near])
    elif scene == 'night':
        cv.hard(d_minus(d_circle(x0 + w - 8.5, y0 + 4.5, 3.4), d_circle(x0 + w - 6.8, y0 + 3.4, 3.0)),
                V[sun], clip)
        for sx, sy in ((x0 + 4, y0 + 2), (x0 + 9, y0 + 5), (x0 + 14, y0 + 1), (x0 + 19, y0 + 4),
                       (x0 + 7, y0 + 8)):
            cv.blend(sx, sy, V[WHITE] if sky != WHITE else V[DGREY])
        cv.hard(d_circle(x0 + 8.0, y0 + h + 6.0, 11.0), V[far], clip)
        cv.hard(d_circle(x0 + w + 2.0, y0 + h + 13.0, 18.5), V[near], clip)


def make_badge(name):
    """A framed picture with a name plaque under it, like a label in a gallery: the plaque keeps the
    red letters readable on light and dark status bars alike."""
    look = BADGE_LOOKS[name]
    cv = Canvas(64, 32)
    fx0, fy0, fx1, fy1 = 14, 0, 48, 17
    edge = VGA[BLACK] if look[0] != BLACK else VGA[DGREY]
    shadow = VGA[DGREY] if look[0] != DGREY else VGA[LGREY]
    cv.rect(fx0 + 1, fy0 + 1, fx1 + 1, fy1 + 1, shadow)
    cv.frame(fx0, fy0, fx1, fy1, edge)
    cv.frame(fx0 + 1, fy0 + 1, fx1 - 1, fy1 - 1, VGA[look[0]])
    cv.frame(fx0 + 2, fy0 + 2, fx1 - 2, fy1 - 2, edge)
    badge_scene(cv, fx0 + 3, fy0 + 3, fx1 - fx0 - 5, fy1 - fy0 - 5, look)
    gap = 2
    tw = text_width(name, gap)
    tx = (64 - tw) // 2
    px0, py0, px1, py1 = tx - 3, 19, tx + tw + 2, 31
    cv.rect(px0 + 1, py0, px1 - 1, py1, VGA[DGREY])
    cv.rect(px0, py0 + 1, px1, py1 - 1, VGA[DGREY])
    cv.rect(px0 + 1, py0 + 1, px1 - 1, py1 - 1, VGA[WHITE])
    draw_text(cv, tx, py0 + 2, name, VGA[RED], gap)
    return cv


# ---------------------------------------------------------------------------------------------------------
# Toolbar icons: 24 x 24

INK = (38, 42, 54)
PAPER = (252, 252, 255)
PAPER_SHADE = (214, 222, 234)
PAPER_LINE = (140, 150, 168)
FOLDER = (250, 200, 70)
FOLDER_DARK = (214, 150, 40)
FOLDER_LIGHT = (255, 230, 140)
BLUE_A = (52, 112, 214)
BLUE_B = (26, 64, 150)
BLUE_L = (128, 176, 244)
GREEN_A = (64, 176, 76)
GREEN_B = (30, 116, 46)
GREEN_L = (150, 222, 140)
RED_A = (220, 48, 40)
RED_B = (150, 20, 16)
GREY_A = (160, 168, 180)
GREY_B = (96, 104, 118)
GREY_L = (212, 218, 226)
SKY_A = (110, 190, 246)
SKY_B = (190, 230, 255)
SUN = (255, 208, 40)
HILL_A = (70, 180, 80)
HILL_B = (40, 130, 56)
WOOD = (170, 110, 56)
WOOD_D = (110, 66, 30)
GLASS = (200, 232, 255, 215)
DESK = (40, 132, 150)
DESK_L = (70, 166, 180)


def icon_landscape(cv, x0, y0, x1, y1, sun=True):
    """A small landscape filling pixels x0..x1, y0..y1 (inclusive)."""
    w, h = x1 - x0 + 1, y1 - y0 + 1
    clip = (x0, y0, x1, y1)
    cv.rect(x0, y0, x1, y1, SKY_A)
    cv.fill(d_box(x0, y0, x1 + 1, y1 + 1), vgrad(y0, y1 + 1, SKY_A, SKY_B), clip)
    if sun:
        r = max(1.0, min(w, h) / 5.0)
        cv.fill(d_circle(x1 + 1 - w * 0.28, y0 + h * 0.3, r), SUN, clip)
    cv.fill(d_ellipse(x0 + w * 0.25, y1 + 1 + h * 0.25, w * 0.55, h * 0.6), HILL_B, clip)
    cv.fill(d_ellipse(x0 + w * 0.85, y1 + 1 + h * 0.3, w * 0.6, h * 0.6), HILL_A, clip)


def sheet(cv, x0, y0, x1, y1, lines=True, ear=4):
    """A sheet of paper with a folded corner: edges x0..x1, y0..y1 as box edges."""
    body = d_poly([(x0, y0), (x1 - ear, y0), (x1, y0 + ear), (x1, y1), (x0, y1)])
    cv.outlined(body, PAPER, INK)
    cv.fill(d_poly([(x1 - ear, y0), (x1 - ear, y0 + ear), (x1, y0 + ear)]), PAPER_SHADE)
    cv.line(x1 - ear, y0, x1 - ear, y0 + ear - 1, INK)
    cv.line(x1 - ear, y0 + ear - 1, x1 - 1, y0 + ear - 1, INK)
    if lines:
        for y in range(y0 + ear + 2, y1 - 1, 2):
            cv.rect(x0 + 2, y, x1 - 3, y, PAPER_LINE)


def magnifier(cv, cx, cy, r, hx, hy, inner=None):
    """A magnifying glass: lens centre, radius, end of the handle."""
    # Handle first, from the rim outwards.
    ln = sqrt((hx - cx) ** 2 + (hy - cy) ** 2)
    sx, sy = cx + (hx - cx) * (r + 0.5) / ln, cy + (hy - cy) * (r + 0.5) / ln
    cv.fill(d_seg(sx, sy, hx, hy, 2.6), INK)
    cv.fill(d_seg(sx + (hx - sx) * 0.3, sy + (hy - sy) * 0.3, hx, hy, 1.6), WOOD)
    cv.fill(d_circle(cx, cy, r - 0.8), GLASS)
    if inner:
        inner()
    cv.fill(d_shell(d_circle(cx, cy, r - 0.6), 1.7), INK)
    cv.fill(d_shell(d_circle(cx, cy, r - 1.9), 0.9), (255, 255, 255, 90))
    # A glint on the glass.
    cv.fill(d_seg(cx - r * 0.45, cy - r * 0.1, cx - r * 0.1, cy - r * 0.45, 0.7), (255, 255, 255, 220))


def folder_closed(cv, x0, y0, x1, y1):
    tab = d_box(x0, y0, x0 + 8, y0 + 4, 1.0)
    body = d_box(x0, y0 + 2, x1, y1, 1.0)
    shape = d_union(tab, body)
    cv.fill(d_grow(shape, 1.0), INK)
    cv.fill(tab, FOLDER_DARK)
    cv.fill(body, vgrad(y0 + 2, y1, FOLDER_LIGHT, FOLDER))
    cv.rect(x0, y0 + 4, x1 - 1, y0 + 4, FOLDER_DARK)


def arrow(cv, direction, colour_a, colour_b):
    """A broad arrow pointing left (-1) or right (+1)."""
    def mx(x):
        return x if direction > 0 else 24 - x
    head = d_poly([(mx(12.0), 3.5), (mx(21.5), 12.0), (mx(12.0), 20.5)])
    shaft = d_box(min(mx(3.0), mx(13.0)), 8.5, max(mx(3.0), mx(13.0)), 15.5, 0.5)
    shape = d_union(head, shaft)
    cv.fill(d_grow(shape, 1.1), INK)
    cv.fill(shape, vgrad(4, 20, colour_a, colour_b))
    cv.fill(d_inter(shape, d_box(0, 0, 24, 11.0)), (255, 255, 255, 60))


def monitor(cv):
    """A desktop monitor; returns the screen's inclusive pixel box."""
    cv.fill(d_box(9, 17, 15, 21), GREY_B)
    cv.fill(d_grow(d_box(6, 20, 18, 22, 1.0), 1.0), INK)
    cv.fill(d_box(6, 20, 18, 22, 1.0), GREY_A)
    cv.fill(d_grow(d_box(1, 2, 23, 18, 1.5), 0.0), INK)
    cv.fill(d_box(2, 3, 22, 17, 1.0), vgrad(3, 17, GREY_L, GREY_A))
    cv.rect(3, 4, 20, 15, INK)
    return (4, 5, 19, 14)


def desktop(cv, box):
    x0, y0, x1, y1 = box
    cv.fill(d_box(x0, y0, x1 + 1, y1 + 1), vgrad(y0, y1 + 1, DESK_L, DESK))


def tb_directory(cv):
    folder_closed(cv, 1, 3, 18, 18)
    magnifier(cv, 14.5, 13.5, 5.2, 21.5, 21.0)


def tb_load(cv):
    # Back of an open folder, a list sheet in it, the front flap tilted open.
    cv.fill(d_grow(d_union(d_box(1, 4, 9, 8, 1.0), d_box(1, 6, 18, 21, 1.0)), 1.0), INK)
    cv.fill(d_union(d_box(1, 4, 9, 8, 1.0), d_box(1, 6, 18, 21, 1.0)), FOLDER_DARK)
    cv.outlined(d_box(5, 2, 18, 16), PAPER, INK)
    for i, y in enumerate((5, 8, 11)):
        cv.rect(7, y, 8, y + 1, BLUE_A)
        cv.rect(10, y, 15 if i != 1 else 13, y, PAPER_LINE)
        cv.rect(10, y + 1, 14 if i != 1 else 15, y + 1, PAPER_LINE)
    flap = d_poly([(1.0, 21.0), (4.0, 11.0), (23.0, 11.0), (19.5, 21.0)])
    cv.fill(d_grow(flap, 1.0), INK)
    cv.fill(flap, vgrad(11, 21, FOLDER_LIGHT, FOLDER))


def tb_save(cv):
    body = d_poly([(2.5, 2.5), (18.0, 2.5), (21.5, 6.0), (21.5, 21.5), (2.5, 21.5)])
    cv.fill(d_grow(body, 1.0), INK)
    cv.fill(body, vgrad(2, 22, BLUE_L, BLUE_A))
    cv.fill(d_box(7, 3, 17, 10), vgrad(3, 10, GREY_L, GREY_A))
    cv.rect(7, 3, 7, 9, GREY_B)
    cv.rect(13, 4, 15, 8, BLUE_B)
    cv.outlined(d_box(6, 13, 18, 21), PAPER, BLUE_B)
    for y in (15, 17, 19):
        cv.rect(8, y, 16, y, PAPER_LINE)


def tb_exit(cv):
    cv.fill(d_box(4, 1, 16, 23), INK)
    cv.fill(d_box(5, 2, 15, 23), (28, 34, 56))
    leaf = d_poly([(5.0, 2.0), (11.0, 4.5), (11.0, 23.5), (5.0, 22.0)])
    cv.fill(d_grow(leaf, 0.8), INK)
    cv.fill(leaf, vgrad(2, 23, (206, 146, 86), WOOD))
    cv.fill(d_circle(9.6, 13.0, 0.9), SUN)
    head = d_poly([(15.0, 6.0), (22.5, 12.5), (15.0, 19.0)])
    shaft = d_box(9, 10, 16, 15)
    shape = d_union(head, shaft)
    cv.fill(d_grow(shape, 1.0), INK)
    cv.fill(shape, vgrad(6, 19, GREEN_L, GREEN_A))


def tb_copy(cv):
    sheet(cv, 2, 1, 14, 16, ear=4)
    sheet(cv, 9, 7, 21, 22, ear=4)


def tb_dekorac(cv):
    box = monitor(cv)
    desktop(cv, box)
    cv.rect(8, 6, 15, 13, INK)
    cv.rect(9, 7, 14, 12, PAPER)
    icon_landscape(cv, 9, 7, 14, 12)
    cv.frame(8, 6, 15, 13, WOOD_D)


def tb_dekoras(cv):
    # The picture pulled out to fill the whole screen.
    icon_landscape(cv, *monitor(cv))


def tb_dekorat(cv):
    box = monitor(cv)
    x0, y0 = box[0], box[1]
    for j in range(2):
        for i in range(3):
            icon_landscape(cv, x0 + i * 5, y0 + j * 5, x0 + i * 5 + 4, y0 + j * 5 + 4)
    # Light seams between the tiles.
    for i in (1, 2):
        cv.rect(x0 + i * 5, y0, x0 + i * 5, y0 + 9, (255, 255, 255, 120))
    cv.rect(x0, y0 + 5, x0 + 15, y0 + 5, (255, 255, 255, 120))


def tb_dekorar(cv):
    box = monitor(cv)
    desktop(cv, box)
    cross = d_union(d_seg(8.5, 6.5, 15.5, 13.5, 1.3), d_seg(15.5, 6.5, 8.5, 13.5, 1.3))
    cv.fill(d_grow(cross, 1.0), (120, 10, 10))
    cv.fill(cross, RED_A)


def tb_previous(cv):
    arrow(cv, -1, BLUE_L, BLUE_A)


def tb_next(cv):
    arrow(cv, 1, BLUE_L, BLUE_A)


def tb_color(cv):
    circles = [(d_circle(12.0, 8.6, 6.2), (235, 40, 40)),
               (d_circle(8.0, 15.4, 6.2), (40, 200, 60)),
               (d_circle(16.0, 15.4, 6.2), (50, 90, 235))]
    union = d_union(*(c[0] for c in circles))
    cv.fill(d_grow(union, 1.0), INK)
    for y in range(24):
        for x in range(24):
            covs = [_clamp01(0.5 - f(x + 0.5, y + 0.5)) for f, _ in circles]
            a = max(covs)
            if a <= 0.0:
                continue
            col = [0.0, 0.0, 0.0]
            for cov, (_, c) in zip(covs, circles):
                for i in range(3):
                    col[i] += c[i] * cov
            col = tuple(min(255, int(round(v / a))) for v in col)
            cv.blend(x, y, col, a)


def tb_bright(cv):
    cx, cy = 12.0, 12.0
    k = sqrt(0.5)
    for dx, dy in ((0, -1), (k, -k), (1, 0), (k, k), (0, 1), (-k, k), (-1, 0), (-k, -k)):
        a, b = 7.8, 10.6
        cv.fill(d_seg(cx + dx * a, cy + dy * a, cx + dx * b, cy + dy * b, 1.05), (230, 150, 20))
    disc = d_circle(cx, cy, 5.6)
    cv.fill(d_grow(disc, 1.0), INK)
    cv.fill(d_inter(disc, d_box(0, 0, 12, 24)), SUN)
    cv.fill(d_inter(disc, d_box(12, 0, 24, 24)), (70, 78, 96))


def tb_rotate(cv):
    cx, cy, r = 12.0, 13.0, 7.0
    ring = d_shell(d_circle(cx, cy, r), 3.2)
    quadrant = lambda x, y: max(cx - x, y - cy)  # top-right quarter: the gap of the arc
    arc = d_minus(ring, quadrant)
    head = d_poly([(11.0, 1.2), (17.8, 6.0), (11.0, 10.8)])
    shape = d_union(arc, head)
    cv.fill(d_grow(shape, 1.0), INK)
    cv.fill(shape, vgrad(2, 22, GREEN_L, GREEN_A))


def tb_zoomdec(cv):
    magnifier(cv, 10.0, 10.0, 7.8, 21.5, 21.5,
              inner=lambda: cv.fill(d_box(6, 9, 14, 11), INK))


def tb_zoominc(cv):
    magnifier(cv, 10.0, 10.0, 7.8, 21.5, 21.5,
              inner=lambda: cv.fill(d_union(d_box(6, 9, 14, 11), d_box(9, 6, 11, 14)), INK))


def tb_filetype(cv):
    cv.outlined(d_box(3, 1, 21, 23), PAPER, INK)
    for i, y in enumerate((4, 10, 16)):
        cv.outlined(d_box(6, y, 10, y + 4), PAPER, GREY_B)
        cv.rect(12, y + 1, 18, y + 1, PAPER_LINE)
        cv.rect(12, y + 3, 16 if i % 2 else 17, y + 3, PAPER_LINE)
        if i < 2:
            tick = d_union(d_seg(6.8, y + 2.0, 8.2, y + 3.5, 0.8), d_seg(8.2, y + 3.5, 11.2, y + 0.2, 0.8))
            cv.fill(tick, GREEN_B)


def tb_zoom(cv):
    cv.rect(1, 2, 17, 16, INK)
    cv.rect(2, 3, 16, 15, WOOD)
    cv.rect(3, 4, 15, 14, WOOD_D)
    icon_landscape(cv, 4, 5, 14, 13)
    magnifier(cv, 14.0, 14.0, 5.6, 21.5, 21.5)


def tb_about(cv):
    disc = d_circle(12.0, 12.0, 10.0)
    cv.fill(d_grow(disc, 1.0), INK)
    cv.fill(disc, vgrad(2, 22, BLUE_L, BLUE_A))
    cv.fill(d_circle(12.0, 7.0, 1.8), PAPER)
    cv.fill(d_union(d_box(10.5, 10, 13.5, 17), d_box(9, 16, 15, 18), d_box(9.5, 10, 13.5, 11.5)), PAPER)


TOOLBAR = [('Directory', tb_directory), ('Load', tb_load), ('Save', tb_save), ('Exit', tb_exit),
           ('Copy', tb_copy), ('dekorac', tb_dekorac), ('dekoras', tb_dekoras), ('dekorat', tb_dekorat),
           ('dekorar', tb_dekorar), ('Previous', tb_previous), ('Next', tb_next), ('color', tb_color),
           ('bright', tb_bright), ('rotate', tb_rotate), ('zoomdec', tb_zoomdec), ('zoominc', tb_zoominc),
           ('filetype', tb_filetype), ('zoom', tb_zoom), ('About', tb_about)]


def make_toolbar_icon(draw):
    cv = Canvas(24, 24)
    draw(cv)
    return cv


# ---------------------------------------------------------------------------------------------------------
# Program icon: a framed landscape on a desktop monitor, drawn from one design at every size

ICON_SIZES = [16, 32, 48, 64, 256]


# At 16 pixels the design is drawn by hand: shapes scaled down that far turn to mush.
ICON_16 = [
    '................',
    '.KKKKKKKKKKKKKK.',
    'KbbbbbbbbbbbbbbK',
    'KbssssssssssssbK',
    'KbsggggggggggsbK',
    'KbsgyyyyyyuygsbK',
    'KbsgyyyyyuuugsbK',
    'KbsghhyyyyuygsbK',
    'KbsghhhhylllgsbK',
    'KbsgHhhhllllgsbK',
    'KbsGGGGGGGGGGsbK',
    'KbddddddddddddbK',
    '.KKKKKKKKKKKKKK.',
    '......KnnK......',
    '....KKnnnnKK....',
    '....KffffffK....',
]
ICON_16_COLOURS = {
    'K': (38, 42, 54), 'b': (100, 110, 130), 'd': (70, 78, 96), 's': (36, 128, 150),
    'g': (240, 184, 64), 'G': (176, 110, 30), 'y': (120, 196, 250), 'u': (255, 214, 40),
    'h': (38, 128, 60), 'H': (30, 100, 48), 'l': (104, 196, 86), 'n': (84, 92, 110), 'f': (170, 178, 194),
}


def make_app_icon(n):
    cv = Canvas(n, n)
    if n == 16:
        cv.sprite(0, 0, ICON_16, ICON_16_COLOURS)
        return cv
    u = n / 16.0                     # design grid: 16 units, so edges land on pixels at every size
    line = max(1.0, n / 32.0)        # outline width
    # Monitor: foot, neck, bezel and screen.
    foot = d_box(4 * u, 14 * u, 12 * u, 15 * u, 0.5 * u)
    cv.fill(d_grow(foot, line), INK)
    cv.fill(foot, vgrad(14 * u, 15 * u, (196, 204, 218), (136, 144, 162)))
    neck = d_box(6.5 * u, 12 * u, 9.5 * u, 14 * u)
    cv.fill(d_grow(neck, line), INK)
    cv.fill(neck, vgrad(12 * u, 14 * u, (70, 78, 96), (110, 118, 136)))
    bezel = d_box(line, 1 * u, 16 * u - line, 12.5 * u, 1.0 * u)
    cv.fill(d_grow(bezel, line), INK)
    cv.fill(bezel, vgrad(1 * u, 12.5 * u, (118, 128, 148), (62, 68, 84)))
    sx0, sy0, sx1, sy1 = 1 * u + line, 2 * u, 15 * u - line, 11.5 * u
    screen = d_box(sx0, sy0, sx1, sy1)
    cv.fill(d_grow(screen, line), (30, 34, 44))
    cv.fill(screen, vgrad(sy0, sy1, (44, 156, 176), (22, 92, 124)))
    # The picture on it: a gilt frame around a landscape.
    fx0, fy0, fx1, fy1 = 3 * u, 3 * u, 13 * u, 10.5 * u
    fw = float(max(2, int(0.75 * u + 0.5)))
    cv.fill(d_box(fx0 + line, fy0 + line, fx1 + line, fy1 + line), (0, 0, 0, 80))
    cv.fill(d_box(fx0, fy0, fx1, fy1), vgrad(fy0, fy1, (252, 210, 96), (200, 124, 30)))
    edge = (120, 70, 20)
    ew = max(1.0, n / 128.0)
    cv.fill(d_shell(d_box(fx0 + ew / 2, fy0 + ew / 2, fx1 - ew / 2, fy1 - ew / 2), ew), edge)
    px0, py0, px1, py1 = fx0 + fw, fy0 + fw, fx1 - fw, fy1 - fw
    pic = d_box(px0, py0, px1, py1)
    clip = (int(px0), int(py0), int(px1) - 1, int(py1) - 1)
    cv.fill(pic, vgrad(py0, py1, (80, 164, 240), (200, 236, 255)), clip)
    pw, ph = px1 - px0, py1 - py0
    cv.fill(d_inter(pic, d_circle(px0 + pw * 0.74, py0 + ph * 0.3, max(1.5, ph * 0.15))), (255, 214, 40),
            clip)
    cv.fill(d_inter(pic, d_circle(px0 + pw * 0.25, py1 + ph * 0.6, ph * 1.05)), (38, 128, 60), clip)
    cv.fill(d_inter(pic, d_circle(px0 + pw * 0.95, py1 + ph * 1.2, ph * 1.5)),
            vgrad(py1 - ph * 0.35, py1, (120, 206, 96), (60, 156, 64)), clip)
    if fw >= 4:
        cv.fill(d_shell(d_box(px0 - ew / 2, py0 - ew / 2, px1 + ew / 2, py1 + ew / 2), ew), edge)
    # A soft highlight along the top of the bezel.
    if n >= 48:
        cv.fill(d_inter(bezel, d_box(0, 1 * u, 16 * u, 1 * u + line)), (255, 255, 255, 70))
    return cv


# ---------------------------------------------------------------------------------------------------------
# Backdrop: a soft blue-grey texture that tiles without seams

def _hash(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0


def _value_noise(x, y, cells, size, seed):
    """Smooth noise on a lattice of cells x cells that wraps around a size x size tile."""
    fx, fy = x * cells / float(size), y * cells / float(size)
    ix, iy = int(fx), int(fy)
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
    a = _hash(ix % cells, iy % cells, seed)
    b = _hash((ix + 1) % cells, iy % cells, seed)
    c = _hash(ix % cells, (iy + 1) % cells, seed)
    d = _hash((ix + 1) % cells, (iy + 1) % cells, seed)
    return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty


def make_backdrop(size=128):
    cv = Canvas(size, size)
    base = (204, 212, 224)
    for y in range(size):
        for x in range(size):
            v = (0.55 * _value_noise(x, y, 4, size, 1) + 0.30 * _value_noise(x, y, 16, size, 2)
                 + 0.15 * _hash(x, y, 3))
            # A faint diagonal weave.
            weave = (1.0 if ((x + y) // 2) % 2 == 0 else -1.0) * (1.0 if ((x - y) // 2) % 2 == 0 else 0.4)
            k = (v - 0.5) * 20.0 + weave * 1.4
            cv.px[y * size + x] = (int(round(base[0] + k * 0.9)), int(round(base[1] + k * 0.95)),
                                   int(round(base[2] + k)), 255)
    return cv


# ---------------------------------------------------------------------------------------------------------
# Splash screen, about box and tips window: the product's banner and emblem, the maker's mark, a
# desktop, a stack of photos and a light bulb

NAVY = (24, 40, 110)
GOLD_L = (255, 228, 120)
GOLD_D = (214, 120, 20)


def wordmark(cv, x0, y0, text, scale, top, bottom, edge, gap=1):
    """Bitmap-font letters enlarged by scale, filled with a vertical gradient and edged all round."""
    w = text_width(text, gap)
    mask = Canvas(w, FONT_H)
    draw_text(mask, 0, 0, text, (0, 0, 0), gap)
    big = mask.scaled(scale)
    inside = set((x, y) for y in range(big.h) for x in range(big.w) if big.px[y * big.w + x][3])
    ring = set()
    for (x, y) in inside:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                if (x + dx, y + dy) not in inside:
                    ring.add((x + dx, y + dy))
    for (x, y) in sorted(ring):
        cv.blend(x0 + x, y0 + y, edge)
    shade = vgrad(y0, y0 + big.h, top, bottom)
    for (x, y) in sorted(inside):
        cv.blend(x0 + x, y0 + y, shade(x0 + x, y0 + y))
    return big.w


def make_product_banner():
    title, tagline = 'VISTREL-VIEW', 'YOUR PICTURES ON YOUR DESKTOP'
    w = 80 + max(text_width(title, 1) * 3, text_width(tagline, 1) * 2) + 2
    cv = Canvas(w, 80)
    cv.paste(make_app_icon(64), 2, 6)
    wordmark(cv, 80, 8, title, 3, GOLD_L, GOLD_D, INK)
    wordmark(cv, 81, 50, tagline, 2, (90, 130, 230), NAVY, (255, 255, 255))
    return cv


def make_emblem():
    return make_app_icon(96)


def maker_mark(cv, x0, y0):
    """Three overlapping peaks, the maker's sign."""
    for i, (dx, top, c) in enumerate(((0.0, 6.0, (40, 70, 160)), (9.0, 0.0, (60, 120, 210)),
                                       (18.0, 8.0, (90, 170, 230)))):
        peak = d_poly([(x0 + dx, y0 + 32.0), (x0 + dx + 9.0, y0 + top), (x0 + dx + 18.0, y0 + 32.0)])
        cv.fill(d_grow(peak, 1.0), INK)
        cv.fill(peak, vgrad(y0 + top, y0 + 32, c, NAVY))
    cv.fill(d_poly([(x0 + 15.6, y0 + 6.0), (x0 + 18.0, y0 + 2.6), (x0 + 20.4, y0 + 6.0)]), (255, 255, 255))


def make_maker_mark():
    cv = Canvas(44 + text_width('MORVANE SOFTWARE', 1) * 2 + 2, 36)
    maker_mark(cv, 1, 2)
    wordmark(cv, 44, 9, 'MORVANE SOFTWARE', 2, (80, 120, 220), NAVY, (255, 255, 255))
    return cv


def make_desktop_picture():
    cv = Canvas(80, 80)
    cv.fill(d_box(32, 58, 48, 70), GREY_B)
    foot = d_box(20, 68, 60, 74, 2.0)
    cv.fill(d_grow(foot, 1.0), INK)
    cv.fill(foot, vgrad(68, 74, GREY_L, GREY_A))
    bezel = d_box(3, 6, 77, 60, 3.0)
    cv.fill(d_grow(bezel, 1.0), INK)
    cv.fill(bezel, vgrad(6, 60, (118, 128, 148), (62, 68, 84)))
    cv.rect(8, 11, 71, 54, INK)
    icon_landscape(cv, 9, 12, 70, 53)
    # Two desktop icons and a task bar over the wallpaper.
    for y in (15, 26):
        cv.rect(12, y, 18, y + 6, PAPER)
        cv.frame(12, y, 18, y + 6, INK)
    cv.rect(9, 50, 70, 53, (40, 48, 70))
    cv.rect(10, 51, 15, 52, GREEN_A)
    cv.fill(d_inter(bezel, d_box(0, 6, 80, 8)), (255, 255, 255, 70))
    return cv


def make_photos_picture():
    cv = Canvas(80, 80)
    prints = [((10.0, 22.0), (58.0, 12.0), (66.0, 52.0), (18.0, 62.0)),
              ((14.0, 16.0), (62.0, 20.0), (58.0, 60.0), (10.0, 56.0))]
    for corners in prints:
        shape = d_poly(list(corners))
        cv.fill(d_grow(shape, 2.0), (0, 0, 0, 60))
        cv.fill(d_grow(shape, 1.0), INK)
        cv.fill(shape, PAPER_SHADE)
    cv.fill(d_grow(d_box(16, 24, 72, 70), 1.0), INK)
    cv.fill(d_box(16, 24, 72, 70), PAPER)
    icon_landscape(cv, 20, 28, 67, 61)
    cv.rect(20, 63, 50, 64, PAPER_LINE)
    return cv


def make_bulb():
    cv = Canvas(40, 40)
    for dx, dy in ((0, -1), (0.8, -0.6), (-0.8, -0.6), (1, 0.1), (-1, 0.1)):
        cv.fill(d_seg(20 + dx * 15.5, 15 + dy * 15.5, 20 + dx * 18.5, 15 + dy * 18.5, 1.0), (230, 150, 20))
    glass = d_union(d_circle(20.0, 15.0, 10.5), d_box(15, 20, 25, 28, 2.0))
    cv.fill(d_grow(glass, 1.2), INK)
    cv.fill(glass, vgrad(4, 28, (255, 250, 200), SUN))
    cv.fill(d_seg(15.5, 11.0, 18.0, 8.0, 1.2), (255, 255, 255, 220))
    base = d_box(15, 28, 25, 36, 1.5)
    cv.fill(d_grow(base, 1.0), INK)
    cv.fill(base, vgrad(28, 36, GREY_L, GREY_B))
    for y in (30, 33):
        cv.rect(15, y, 24, y, GREY_B)
    return cv


INFO_ART = [('product', make_product_banner), ('emblem', make_emblem), ('maker', make_maker_mark),
            ('desktop', make_desktop_picture), ('photos', make_photos_picture), ('bulb', make_bulb)]


# ---------------------------------------------------------------------------------------------------------
# Output

def artwork():
    """Every file, as (path relative to resources/, bytes), in a fixed order."""
    files = []
    for name in TYPES:
        files.append(('badges/%s.png' % name, make_badge(name).png()))
    for n in ICON_SIZES:
        files.append(('icons/vistrel-view-%d.png' % n, make_app_icon(n).png()))
    for key, draw in TOOLBAR:
        files.append(('toolbar/%s.png' % key, make_toolbar_icon(draw).png()))
    files.append(('backdrop/backdrop.png', make_backdrop().png()))
    for name, draw in INFO_ART:
        files.append(('splash/%s.png' % name, draw().png()))
    qrc = ['<!DOCTYPE RCC>', '<!-- Written by scripts/make-art.py; do not edit. -->', '<RCC version="1.0">',
           '<qresource prefix="/">']
    for path, _ in files:
        qrc.append('    <file alias="%s">%s</file>' % (path, path))
    qrc += ['</qresource>', '</RCC>', '']
    files.append(('resources.qrc', '\n'.join(qrc).encode('ascii')))
    return files


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description='Draw the program artwork.')
    ap.add_argument('--out', default=os.path.join(here, '..', 'resources'),
                    help='folder to write into (default: resources/ of the source tree)')
    args = ap.parse_args(argv)
    for path, data in artwork():
        full = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'wb') as f:
            f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
