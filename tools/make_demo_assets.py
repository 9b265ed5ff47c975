#!/usr/bin/env python3
"""Draws the demo scene's textures into assets/textury.

Every picture is computed here from a fixed seed, so running the script again gives the same
files. BMP and TGA are written directly; the JPEGs go through cjpeg (libjpeg-turbo-progs).
Usage: tools/make_demo_assets.py [assets folder]
"""
import math
import os
import random
import struct
import subprocess
import sys


def clamp(value):
    return max(0, min(255, int(value)))


def bricks(width, height, rng):
    """Red bricks in a running bond with grey mortar; rows are listed top row first."""
    brick_w, brick_h, mortar = 32, 16, 2
    shades = {}
    rows = []
    for y in range(height):
        row = []
        course = y // brick_h
        for x in range(width):
            shifted = x + (brick_w // 2 if course % 2 else 0)
            cell = (course, (shifted // brick_w) % (width // brick_w))
            in_mortar = y % brick_h < mortar or shifted % brick_w < mortar
            if in_mortar:
                grey = 150 + rng.randint(-12, 12)
                row.append((grey, grey, grey - 8))
            else:
                base = shades.setdefault(cell, rng.randint(-25, 25))
                noise = rng.randint(-10, 10)
                row.append((clamp(165 + base + noise), clamp(70 + base // 2 + noise),
                            clamp(50 + base // 3 + noise)))
        rows.append(row)
    return rows


def floor_tiles(width, height, rng):
    """Light and dark stone tiles with dark grout."""
    tile, grout = 32, 2
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x % tile < grout or y % tile < grout:
                row.append((60, 55, 50))
                continue
            light = ((x // tile) + (y // tile)) % 2 == 0
            base = 200 if light else 120
            noise = rng.randint(-14, 14)
            row.append((clamp(base + noise), clamp(base - 10 + noise), clamp(base - 30 + noise)))
        rows.append(row)
    return rows


def crate(width, height, rng):
    """Wooden planks with a frame and a diagonal brace."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            grain = 18 * math.sin(y * 0.35 + math.sin(x * 0.05) * 3)
            plank_gap = y % 32 < 2
            frame = x < 10 or x >= width - 10 or y < 10 or y >= height - 10
            brace = abs(x - y) < 8
            tone = 150 + grain + rng.randint(-8, 8)
            if frame or brace:
                tone -= 40
            if plank_gap and not frame:
                tone = 60
            row.append((clamp(tone + 30), clamp(tone - 10), clamp(tone - 70)))
        rows.append(row)
    return rows


def curtain(width, height, rng):
    """Deep red cloth in vertical folds, with a golden hem at the bottom."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            fold = 0.6 + 0.4 * math.sin(x * 2 * math.pi / 16)
            if y >= height - 8:
                row.append((clamp(210 * fold), clamp(170 * fold), 40))
            else:
                noise = rng.randint(-6, 6)
                row.append((clamp(150 * fold + noise), clamp(15 * fold), clamp(30 * fold)))
        rows.append(row)
    return rows


def glass(width, height):
    """Pale blue glass: a faint pane with diagonal glints and an opaque frame (RGBA)."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x < 3 or x >= width - 3 or y < 3 or y >= height - 3:
                row.append((70, 80, 90, 255))
            elif (x + y) % 24 < 3:
                row.append((230, 240, 255, 140))
            else:
                row.append((120, 170, 220, 60))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    """24 bits per pixel, bottom row first, rows padded to 4 bytes."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        for r, g, b in row:
            data += bytes((b, g, r))
        data += bytes(stride - width * 3)
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as out:
        out.write(header + info + data)


def write_tga(path, rows):
    """Uncompressed true colour, 32 bits with 8 alpha bits, bottom row first."""
    height, width = len(rows), len(rows[0])
    header = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 8)
    data = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            data += bytes((b, g, r, a))
    with open(path, 'wb') as out:
        out.write(header + data)


def write_jpeg(path, rows):
    height, width = len(rows), len(rows[0])
    ppm = b'P6\n%d %d\n255\n' % (width, height)
    ppm += bytes(channel for row in rows for pixel in row for channel in pixel)
    with open(path, 'wb') as out:
        out.write(subprocess.run(['cjpeg', '-quality', '85'], input=ppm, check=True,
                                 stdout=subprocess.PIPE).stdout)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', 'assets')
    folder = os.path.join(assets, 'textury')
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(1234)
    write_bmp(os.path.join(folder, 'cihly.bmp'), bricks(128, 128, rng))
    write_bmp(os.path.join(folder, 'zaves.bmp'), curtain(64, 128, rng))
    write_jpeg(os.path.join(folder, 'dlazba.jpg'), floor_tiles(128, 128, rng))
    write_jpeg(os.path.join(folder, 'bedna.jpg'), crate(128, 128, rng))
    write_tga(os.path.join(folder, 'sklo.tga'), glass(64, 64))


if __name__ == '__main__':
    main()
