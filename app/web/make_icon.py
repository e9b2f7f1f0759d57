#!/usr/bin/env python3
"""Draws the game's icon (the stall door of icon.svg) as a square PNG: make_icon.py SIZE OUT.png"""
import struct
import sys
import zlib

# icon.svg's shapes on its 64-unit square: rounded rectangles (x, y, w, h, corner, colour), the knob
# (x, y, radius, colour), on the background's colour.
BACKGROUND = (0x2F, 0x9E, 0x6A)
FRAME = (18, 10, 28, 44, 4, (0xF4, 0xF1, 0xE8))
DOOR = (22, 14, 20, 36, 2, (0xDB, 0x38, 0x9E))
KNOB = (37, 33, 2.5, (0xF4, 0xF1, 0xE8))


def in_rounded(px, py, rect):
    x, y, w, h, r, _ = rect
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def colour_at(px, py):
    kx, ky, kr, knob = KNOB
    if (px - kx) ** 2 + (py - ky) ** 2 <= kr * kr:
        return knob
    for rect in (DOOR, FRAME):
        if in_rounded(px, py, rect):
            return rect[5]
    # A home screen masks the icon to its own shape: the background fills the whole square.
    return BACKGROUND


def draw(size, samples=2):
    rows = []
    scale = 64.0 / size
    for j in range(size):
        row = bytearray([0])  # PNG filter: none
        for i in range(size):
            acc = [0, 0, 0]
            for sj in range(samples):
                for si in range(samples):
                    c = colour_at((i + (si + 0.5) / samples) * scale, (j + (sj + 0.5) / samples) * scale)
                    acc = [a + v for a, v in zip(acc, c)]
            n = samples * samples
            row += bytes(v // n for v in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    if len(sys.argv) != 3 or not sys.argv[1].isdigit() or not 16 <= int(sys.argv[1]) <= 1024:
        sys.exit("usage: make_icon.py SIZE OUT.png   (SIZE 16 to 1024)")
    size = int(sys.argv[1])
    with open(sys.argv[2], "wb") as out:
        out.write(png(size, draw(size)))


if __name__ == "__main__":
    main()
