#!/usr/bin/env python3
"""Draws the program's icon, the About box's textured box, as SVG and PNG.

The shape is the one the About box paints in a 32 x 32 picture (src/ui/fAbout.cpp): three
faces outlined in dark blue and a plank line across each side face. The SVG keeps those
32-unit coordinates; the PNGs are rasterised here with 4 x 4 samples per pixel, so running
the script again gives the same files.
Usage: packaging/make_icon.py [output folder]
"""
import os
import struct
import sys
import zlib

OUTLINE = (20, 20, 60)
# (fill colour, corners) in painting order; coordinates in the 32-unit picture.
FACES = [
    ((240, 200, 90), [(16, 3), (29, 9), (16, 15), (3, 9)]),    # top
    ((190, 120, 40), [(3, 9), (16, 15), (16, 29), (3, 23)]),   # left
    ((60, 110, 190), [(16, 15), (29, 9), (29, 23), (16, 29)]),  # right
]
# (colour, start, end): the planks, painted last.
PLANKS = [
    ((120, 70, 20), (3, 16), (16, 22)),
    ((30, 60, 130), (16, 22), (29, 16)),
]
STROKE_WIDTH = 1.0
PNG_SIZES = [48, 256]
SAMPLES = 4  # per pixel and axis


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
             'viewBox="0 0 32 32">',
             '  <title>Tarvik</title>',
             '  <g stroke="%s" stroke-width="%g" stroke-linejoin="bevel">'
             % (hex_colour(OUTLINE), STROKE_WIDTH)]
    for fill, corners in FACES:
        points = " ".join("%g,%g" % corner for corner in corners)
        lines.append('    <polygon fill="%s" points="%s"/>' % (hex_colour(fill), points))
    lines.append('  </g>')
    for colour, (x1, y1), (x2, y2) in PLANKS:
        lines.append('  <line stroke="%s" stroke-width="%g" x1="%g" y1="%g" x2="%g" y2="%g"/>'
                     % (hex_colour(colour), STROKE_WIDTH, x1, y1, x2, y2))
    lines.append('</svg>')
    return "\n".join(lines) + "\n"


def inside(x, y, corners):
    """Even-odd rule: a horizontal ray from (x, y) crosses the outline an odd number of times."""
    crossings = False
    for (x1, y1), (x2, y2) in zip(corners, corners[1:] + corners[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            crossings = not crossings
    return crossings


def near_segment(x, y, start, end, half_width):
    (x1, y1), (x2, y2) = start, end
    dx, dy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
    px, py = x1 + t * dx - x, y1 + t * dy - y
    return px * px + py * py <= half_width * half_width


def colour_at(x, y):
    """The colour painted last at a point of the 32-unit picture, or None where it is clear."""
    colour = None
    half = STROKE_WIDTH / 2
    for fill, corners in FACES:
        if inside(x, y, corners):
            colour = fill
        edges = zip(corners, corners[1:] + corners[:1])
        if any(near_segment(x, y, a, b, half) for a, b in edges):
            colour = OUTLINE
    for plank, start, end in PLANKS:
        if near_segment(x, y, start, end, half):
            colour = plank
    return colour


def rgba_rows(size):
    scale = 32.0 / size
    rows = []
    for row in range(size):
        line = bytearray()
        for column in range(size):
            red = green = blue = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = colour_at((column + (sx + 0.5) / SAMPLES) * scale,
                                       (row + (sy + 0.5) / SAMPLES) * scale)
                    if colour:
                        red, green, blue = red + colour[0], green + colour[1], blue + colour[2]
                        covered += 1
            if covered:
                line += bytes((red // covered, green // covered, blue // covered,
                               covered * 255 // (SAMPLES * SAMPLES)))
            else:
                line += bytes(4)
        rows.append(bytes(line))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    size = len(rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "tarvik.svg"), "w", encoding="utf-8") as out:
        out.write(svg())
    for size in PNG_SIZES:
        with open(os.path.join(folder, "tarvik-%d.png" % size), "wb") as out:
            out.write(png(rgba_rows(size)))


if __name__ == "__main__":
    main()
