#!/usr/bin/env python3
"""Draws the program's card pictures into data/art/ as small RGBA PNGs, and the line art that traces
the page edges of the duplicates picture (duplicates-edges.json).

Each picture is a set of glowing outlines (polylines and circles in unit coordinates) painted in a
warm red of hue 4 degrees; the program turns that hue toward the user's accent when it shows them.
Run it again after changing a drawing: python3 tools/card-art.py [output folder]
"""

import colorsys
import json
import math
import os
import struct
import sys
import zlib

HUE = 4 / 360


def png(path, width, height, pixels):
    rows = b"".join(b"\x00" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        out.write(chunk(b"IEND", b""))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def render(width, height, lines, circles, fills=()):
    """lines: [(points, weight)], circles: [(cx, cy, r, weight)], fills: [(x0, y0, x1, y1, weight)]
    in unit coordinates of the shorter side; returns RGBA bytes."""
    side = min(width, height)
    segments = []
    for points, weight in lines:
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            segments.append((ax * side, ay * side, bx * side, by * side, weight))
    rings = [(cx * side, cy * side, r * side, w) for cx, cy, r, w in circles]
    boxes = [(x0 * side, y0 * side, x1 * side, y1 * side, w) for x0, y0, x1, y1, w in fills]
    core = side * 0.012
    glow = side * 0.05
    out = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            px, py = x + 0.5, y + 0.5
            light = 0.0
            for ax, ay, bx, by, w in segments:
                d = segment_distance(px, py, ax, ay, bx, by)
                if d < glow * 3:
                    light += w * (math.exp(-(d / core) ** 2) + 0.35 * math.exp(-(d / glow) ** 2))
            for cx, cy, r, w in rings:
                d = abs(math.hypot(px - cx, py - cy) - r)
                if d < glow * 3:
                    light += w * (math.exp(-(d / core) ** 2) + 0.35 * math.exp(-(d / glow) ** 2))
            for x0, y0, x1, y1, w in boxes:
                if x0 <= px <= x1 and y0 <= py <= y1:
                    light += w * (0.25 + 0.25 * (y1 - py) / max(y1 - y0, 1))
            light = min(light, 1.6)
            value = min(light, 1.0)
            saturation = max(0.0, 0.95 - 0.7 * max(light - 0.8, 0))
            r, g, b = colorsys.hsv_to_rgb(HUE, saturation, 1.0)
            a = value
            i = (y * width + x) * 4
            out[i:i + 4] = bytes((round(r * a * 255), round(g * a * 255), round(b * a * 255), round(a * 255)))
    # Stored straight (not premultiplied), as PNG wants.
    for i in range(0, len(out), 4):
        a = out[i + 3]
        if a:
            for c in range(3):
                out[i + c] = min(255, round(out[i + c] * 255 / a))
    return out


def arc(cx, cy, r, start, end, steps=24):
    return [(cx + r * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + r * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def sheet(x, y, w, h, lines=3):
    fold = 0.3 * w
    outline = [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h), (x, y)]
    rows = [([(x + 0.2 * w, y + h * (0.45 + 0.15 * k)), (x + 0.8 * w, y + h * (0.45 + 0.15 * k))], 0.5) for k in range(lines)]
    return [(outline, 1.0), ([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], 0.6)] + rows


STAGE = [([(0.22, 0.8), (0.78, 0.8)], 0.45), ([(0.12, 0.9), (0.88, 0.9)], 0.3)]

PLATES = {
    "worth-clock-art": (STAGE + [([(0.5, 0.45), (0.4, 0.37)], 1.0), ([(0.5, 0.45), (0.6, 0.3)], 0.8)],
                        [(0.5, 0.45, 0.26, 1.0), (0.5, 0.45, 0.02, 1.0)]),
    "worth-blank-file-art": (STAGE + sheet(0.32, 0.16, 0.36, 0.56, lines=0), []),
    "worth-folder-art": (STAGE + [([(0.2, 0.3), (0.4, 0.3), (0.46, 0.36), (0.8, 0.36), (0.8, 0.72), (0.2, 0.72), (0.2, 0.3)], 1.0),
                                  ([(0.2, 0.44), (0.8, 0.44)], 0.6)], [(0.5, 0.58, 0.04, 0.8)]),
    "worth-heavy-file-art": (STAGE + sheet(0.3, 0.14, 0.4, 0.6, lines=4), []),
    "worth-screen-art": (STAGE + [([(0.16, 0.24), (0.84, 0.24), (0.84, 0.68), (0.16, 0.68), (0.16, 0.24)], 1.0),
                                  ([(0.26, 0.6), (0.74, 0.6)], 0.5), ([(0.26, 0.6), (0.52, 0.6)], 1.0)],
                         [(0.3, 0.36, 0.05, 0.9)]),
    "worth-tray-art": (STAGE + [([(0.2, 0.5), (0.2, 0.72), (0.8, 0.72), (0.8, 0.5)], 1.0),
                                ([(0.2, 0.5), (0.36, 0.5), (0.36, 0.6), (0.64, 0.6), (0.64, 0.5), (0.8, 0.5)], 0.6),
                                ([(0.5, 0.12), (0.5, 0.46)], 1.0), ([(0.4, 0.36), (0.5, 0.46), (0.6, 0.36)], 1.0)], []),
    "worth-box-art": (STAGE + [([(0.5, 0.16), (0.8, 0.3), (0.5, 0.44), (0.2, 0.3), (0.5, 0.16)], 1.0),
                               ([(0.2, 0.3), (0.2, 0.62), (0.5, 0.76), (0.8, 0.62), (0.8, 0.3)], 0.9),
                               ([(0.5, 0.44), (0.5, 0.76)], 0.8)], []),
    "worth-bin-art": (STAGE + [([(0.28, 0.3), (0.72, 0.3), (0.67, 0.74), (0.33, 0.74), (0.28, 0.3)], 1.0),
                               ([(0.24, 0.24), (0.76, 0.24)], 1.0), ([(0.43, 0.24), (0.45, 0.17), (0.55, 0.17), (0.57, 0.24)], 0.7),
                               ([(0.42, 0.38), (0.43, 0.66)], 0.5), ([(0.5, 0.38), (0.5, 0.66)], 0.5), ([(0.58, 0.38), (0.57, 0.66)], 0.5)], []),
}

# Card pictures: 3:2, drawn in unit coordinates of their height.
CARDS = {
    "growing-fastest-art": ([([(0.2 + 0.2 * k, 0.85), (0.2 + 0.2 * k, 0.85 - 0.12 * (k + 1))], 1.0) for k in range(6)]
                            + [([(0.15, 0.7), (0.6, 0.5), (0.9, 0.45), (1.35, 0.12)], 0.8)], [(1.35, 0.12, 0.03, 1.0)]),
    "largest-files-art": (sheet(0.45, 0.22, 0.38, 0.56) + sheet(0.7, 0.14, 0.38, 0.56, lines=2), []),
    "projects-art": ([([(0.1, 0.82), (1.4, 0.82)], 0.6)]
                     + [([(x, 0.82), (x, 0.82 - h), (x + 1.16 * h * 0.6, 0.82 - h), (x + 1.16 * h * 0.6, 0.82)], 0.5 + h)
                        for x, h in ((0.2, 0.2), (0.55, 0.35), (0.95, 0.5))], []),
    "duplicates-art": (sheet(0.35, 0.2, 0.38, 0.56) + [([(p[0] + 0.4, p[1] + 0.06) for p in pts], w * 0.7) for pts, w in sheet(0.35, 0.2, 0.38, 0.56)], []),
}


def page_edges(card_width=1.5, steps=4):
    """The outlines of the two sheets of "duplicates-art" as polylines of [x, y, warm] in fractions of
    the picture (x over its width, y over its height). Each edge is cut into `steps` pieces so that the
    warmth can change along it: the front sheet glows most at its folded corner, the sheet behind it
    barely."""
    lines = []
    for dx, dy, base in ((0.0, 0.0, 1.0), (0.4, 0.06, 0.25)):
        x, y, w, h = 0.35 + dx, 0.2 + dy, 0.38, 0.56
        corner = (x + w - 0.3 * w, y)
        for points, _ in sheet(x, y, w, h, lines=0):
            line = []
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                for i in range(steps):
                    t = i / steps
                    line.append((ax + (bx - ax) * t, ay + (by - ay) * t))
            line.append(points[-1])
            out = []
            for px, py in line:
                near = math.hypot(px - corner[0], py - corner[1]) / h
                warm = base * max(0.0, 1.0 - near * 1.4)
                out.append([round(px / card_width, 4), round(py, 4), round(warm, 3)])
            lines.append(out)
    return lines


def header_aurora(width, height):
    """The page header's light: soft curtains of neutral grey over black, opaque, with a few small
    bright points scattered over it. It carries no hue of its own, so a folder without cover colours gets a grey wash,
    and the cover colours that tint it show as they are. The points set the picture's bright level,
    so the toned copies keep the curtains soft and light only the points and the curtains' crests.
    The light lies in the upper middle, where the header's fade lets it through."""
    out = bytearray(width * height * 4)
    ribbons = [  # (centre, swing, waves across, phase, thickness, strength), in fractions of the height
        (0.34, 0.06, 0.9, 0.4, 0.045, 1.0),
        (0.42, 0.04, 1.4, 2.2, 0.04, 0.6),
        (0.27, 0.05, 0.6, 4.1, 0.06, 0.45),
    ]
    # Scattered, not in a row: the across and down steps must not be tied (0.618 and 0.382 add up to
    # one, which laid every point on one diagonal line that showed as a dotted streak behind the rows).
    points = [(0.05 + 0.9 * ((k * 0.618034 + 0.1) % 1.0), 0.2 + 0.26 * ((k * 0.3247 + 0.3) % 1.0)) for k in range(9)]
    for x in range(width):
        u = x / width
        rays = 0.93 + 0.04 * math.sin(u * 97.0 + 1.3) + 0.03 * math.sin(u * 37.0 + 0.2)
        centres = [(c + s * math.sin(u * math.pi * 2 * w + p), t, k) for c, s, w, p, t, k in ribbons]
        for y in range(height):
            v = y / height
            light = 0.0
            for centre, thick, strength in centres:
                d = v - centre
                # Sharp below the ribbon, a long glow above it, as a curtain hangs.
                spread = thick if d > 0 else thick * 3.0
                light += strength * math.exp(-(d / spread) ** 2) * rays
            level = min(light, 1.3) / 1.3 * 0.17
            for px, py in points:
                d = math.hypot((u - px) * width, (v - py) * height)
                if d < 12:
                    level += 0.2 * math.exp(-(d / 5.0) ** 2)
            value = round(min(level, 1.0) * 255)
            i = (y * width + x) * 4
            out[i:i + 4] = bytes((value, value, value, 255))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "art")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "duplicates-edges.json"), "w") as out:
        json.dump(page_edges(), out, separators=(",", ":"))
        out.write("\n")
    for name, (lines, circles) in PLATES.items():
        png(os.path.join(folder, name + ".png"), 192, 192, render(192, 192, lines, circles))
    for name, (lines, circles) in CARDS.items():
        png(os.path.join(folder, name + ".png"), 360, 240, render(360, 240, lines, circles))
    png(os.path.join(folder, "header-aurora.png"), 960, 320, header_aurora(960, 320))


if __name__ == "__main__":
    main()
