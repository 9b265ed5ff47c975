#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets under tests/fuzz/corpus/<target>/.

Every seed is made here: small INI texts and scene files (the demo scene's among them, with
the bytes that choose the edits after it), and pictures drawn in code (JPEGs encoded from them
with cjpeg). Run it again after changing a seed; regression files that
fuzzing found are kept beside the seeds under names starting with "regression-".
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("cp1250")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pixels(width, height):
    """A small gradient, as rows of (r, g, b) from the top."""
    return [[((x * 53) % 256, (y * 97) % 256, ((x + y) * 31) % 256) for x in range(width)]
            for y in range(height)]


def bmp24(width, height, colours_used=0, image_size=None):
    stride = (width * 3 + 3) // 4 * 4
    rows = pixels(width, height)
    data = b""
    for row in reversed(rows):  # bottom row first
        line = b"".join(bytes((b, g, r)) for r, g, b in row)
        data += line + b"\0" * (stride - len(line))
    size = len(data) if image_size is None else image_size
    palette = b"\0" * (4 * colours_used)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(palette) + len(data), 0, 0,
                         54 + len(palette))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835,
                       colours_used, 0)
    return header + info + palette + data


def bmp8(width, height, top_down=False):
    stride = (width + 3) // 4 * 4
    palette = b"".join(bytes((i, 255 - i, i // 2, 0)) for i in range(256))
    data = b"".join(bytes((x * 7 + y) % 256 for x in range(width)) + b"\0" * (stride - width)
                    for y in range(height))
    offset = 54 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, 8, 0,
                       len(data), 0, 0, 0, 0)
    return header + info + palette + data


def bmp32_bitfields(width, height):
    data = b"".join(bytes((x, y, 128, 255)) for y in range(height) for x in range(width))
    masks = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    offset = 54 + len(masks)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 3, len(data), 0, 0, 0, 0)
    return header + info + masks + data


def tga(width, height, depth=24, image_type=2, top_left=False, image_id=b""):
    header = struct.pack("<BBBHHBHHHHBB", len(image_id), 0, image_type, 0, 0, 0, 0, 0, width,
                         height, depth, (0x20 if top_left else 0) | (8 if depth == 32 else 0))
    data = b""
    for row in pixels(width, height):
        for r, g, b in row:
            data += bytes((b, g, r)) + (b"\x80" if depth == 32 else b"")
    return header + image_id + data


def ppm(width, height, grey=False):
    rows = pixels(width, height)
    if grey:
        return b"P5\n%d %d\n255\n" % (width, height) + bytes(
            r for row in rows for r, _, _ in row)
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(
        c for row in rows for p in row for c in p)


def jpeg(width, height, *options, grey=False):
    with tempfile.NamedTemporaryFile(suffix=".pnm") as source:
        source.write(ppm(width, height, grey))
        source.flush()
        return subprocess.run(["cjpeg", *options, source.name], check=True,
                              stdout=subprocess.PIPE).stdout


def write_textures():
    write("bmp", "rgb24-3x2", bmp24(3, 2))
    write("bmp", "rgb24-4x4-size0", bmp24(4, 4, image_size=0))
    write("bmp", "rgb24-2x2-colours2", bmp24(2, 2, colours_used=2))
    write("bmp", "pal8-5x3", bmp8(5, 3))
    write("bmp", "pal8-4x2-topdown", bmp8(4, 2, top_down=True))
    write("bmp", "bitfields32-3x3", bmp32_bitfields(3, 3))
    write("bmp", "rgb24-cut", bmp24(4, 4)[:70])

    write("tga", "rgb24-3x2", tga(3, 2))
    write("tga", "rgba32-4x2-topleft", tga(4, 2, depth=32, top_left=True))
    write("tga", "rgb24-2x2-id", tga(2, 2, image_id=b"tarvik"))
    write("tga", "rle-type10", tga(2, 2, image_type=10))
    write("tga", "depth16", tga(2, 2, depth=16)[:18])
    write("tga", "rgb24-cut", tga(8, 4)[:18 + 90])

    write("jpeg", "baseline-8x8", jpeg(8, 8))
    write("jpeg", "baseline-17x9-444", jpeg(17, 9, "-sample", "1x1"))
    write("jpeg", "grey-9x5", jpeg(9, 5, grey=True))
    write("jpeg", "progressive-16x16", jpeg(16, 16, "-progressive"))
    write("jpeg", "restart-16x16", jpeg(16, 16, "-restart", "1B"))
    write("jpeg", "arithmetic-8x8", jpeg(8, 8, "-arithmetic"))
    write("jpeg", "optimized-12x12", jpeg(12, 12, "-optimize"))
    # A few hundred bytes claiming 16000 x 16000 pixels: refused before a gigabyte is spent.
    claim = bytearray(jpeg(16, 16))
    sof = claim.index(b"\xff\xc0")
    claim[sof + 5:sof + 9] = struct.pack(">HH", 16000, 16000)
    write("jpeg", "regression-claims-16000x16000", bytes(claim))
    return {"bmp": bmp24(4, 2), "jpg": jpeg(8, 8), "tga": tga(3, 3, depth=32)}


INI_SEEDS = {
    "setup": "[Mys]\r\nCitX=25\r\nCitY=25\r\nInvX=0\r\nInvY=1\r\n[Klavesnice]\r\nCitlivost=5\r\n"
             "[Grafika]\r\nSirka=800\r\nVyska=600\r\nZobrazitPozici=1\r\n",
    "numbers": "[a]\nd=-2147483648\nh=$FFFFFFFF\nx=0x7f\nX=X10\nbad=12a\nsign=+7\nspace=  5\n"
               "q=\"quoted\"\ns='single'\nempty=\n",
    "hand-edited": "; comment\nloose=1\n[ Mys ]\nCitX = 3 \n[mys]\nCitX=4\n=novalue\nnoequals\n"
                   "[Grafika\nSirka=1\n[Grafika]junk\n\tVyska\t=\t7\t\n[Last]\nk=v",
    "binary": b"[\x00\xff]\n\x01=\x02\n[S]\nk=\xfe\xfd\r\r\n",
}


SCENE = """[Globals]
Meritko=1
Vyska=0.9
Skrceni=0.3
Start=0 0 5
Natoceni=10 -20
Vyskok=0.01
TexturyDir=%e%/

[mZed]
ID=1
Soubor=t.bmp
SirkaNa1=0.5
VyskaNa1=0.5

[mPodlaha]
ID=2
Soubor=f.jpg

[mSklo]
ID=$3
Soubor=t.tga
Pruhledny=1
Pruchozi=1

[Objekty]
o1=2 -5 0 -5 5 0 -5 5 0 5 -5 0 5
k1=1 -1 0 -1 2 2 3 1 1 1 1 0 1
k2=3 0.5 0 0.5 1 1 1 1.0 1e0 2 0
x1=7
o2=9 1 2 3
"""


def write_scenes(textures):
    marker = b"\n#TEXTURE\n"
    write("scene", "worked", SCENE.encode() + marker + textures["jpg"])
    write("scene", "bmp-texture", SCENE.replace("t.bmp", "f.bmp").encode() + marker +
          textures["bmp"])
    write("scene", "tga-texture", SCENE.replace("t.tga", "f.tga").encode() + marker +
          textures["tga"])
    write("scene", "malformed-number", "[Globals]\nStart=0 1,5 x\n[Objekty]\no1=1 2\n")
    write("scene", "defaults", "[globals]\n[Mzed]\nSoubor=t.bmp\n[m]\n[objekty]\nk=1.5\n")
    write("scene", "folder-macro", "[Globals]\nTexturyDir=\n[mA]\nSoubor=%e%/t.tga\nID=x1F\n"
                                   "[Objekty]\nk9=31 0 0 0 1 1 1 1 1 1 1 1 1 9\n")


FLOOR = "1 -5 0 -5 5 0 -5 5 0 5 -5 0 5"

# Scene files an author might hand the editor: the layouts the text edits keep byte for byte.
EDITED_SCENES = {
    "notes-and-ignored-lines": "; my house\n[Objekty]\n; o9=1 0 0 0 0 0 0 0 0 0 0 0 0\no1=" +
                               FLOOR + "\nnot a key\n\n",
    "crlf-and-material": "[Objekty]\r\no1=" + FLOOR + "\r\n\r\n[mA]\r\nID=1\r\nSoubor=t.bmp\r\n",
    "capitals-and-second-section": "[OBJEKTY]\nO5=1\no1=" + FLOOR + "\n[Objekty]\no7=" + FLOOR +
                                   "\n",
    "blanks-and-note-in-value": "[Objekty]\n  o1 =  1  -5 0   -5 5 0 -5 5 0 5 -5 0 5  ; note\n",
    "quoted-value": "[Objekty]\no1=\"" + FLOOR + "\"\n",
    "unended-last-line": "[Objekty]\no1=" + FLOOR,
    "lone-cr-last-line": "[Objekty]\r\no1=" + FLOOR + "\r",
    "numbers-left-out": "[Objekty]\no1=1 -5 0 -5\nk1=1 0 0 0 1 1 1 1 1 1 1 0 1.0\n",
    "scaled": "[Globals]\nMeritko=0.3048\nStart=0 0.15 4.00\nNatoceni=-10 0\n[mA]\nID=7\n"
              "Soubor=t.tga\n[Objekty]\no1=" + FLOOR + "\nk12=7 0 0 0 1 1 1 1 1 1 1 1 1\no2x=5\n",
    "no-objects-section": "[Globals]\nStart=0 0 0",
    "empty": "",
}


def edit_steps(seed, length=160):
    """Bytes that choose a run of edits: the target decodes each step from them."""
    state = seed
    steps = bytearray()
    for _ in range(length):
        state = (state * 1103515245 + 12345) % 2**31
        steps.append(state >> 16 & 0xFF)
    return bytes(steps)


def write_scene_edits():
    marker = b"\n#EDITS\n"
    with open(os.path.join(HERE, "..", "..", "assets", "scene.tvk"), "rb") as f:
        demo = f.read()
    # The demo as an author with other habits might write it: CRLF, notes between the lines,
    # blanks around "=", a commented-out object, no line ending at the end.
    lines = []
    for number, line in enumerate(demo.decode().split("\n")[:-1], 1):
        if line[:1] in ("o", "k") and "=" in line:
            line = line.replace("=", " =  ", 1)
        if number % 3 == 0:
            lines.append("; note %d" % number)
        lines.append(line)
        if line == "[Objekty]":
            lines.append(";o99=1 0 0 0 0 0 0 0 0 0 0 0 0")
    commented = "\r\n".join(lines).encode()
    for seed in range(3):
        write("sceneedit", "demo-%d" % seed, demo + marker + edit_steps(seed))
        write("sceneedit", "demo-commented-%d" % seed, commented + marker + edit_steps(seed + 3))
    write("sceneedit", "worked", SCENE.encode() + marker + edit_steps(7))
    for name, text in EDITED_SCENES.items():
        write("sceneedit", name, text.encode() + marker + edit_steps(len(name)))

    # Edits written although the file no longer reads as they meant. Steps: a move (0) that
    # translates (1) by x 0.1 (0 1), y 0, z 0, of one object (0), the first (0); a deletion (2)
    # of one object (0), the first (0).
    move = bytes([0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0])
    delete = bytes([2, 0, 0])
    # A wall's value 2,045 characters long, blanks before its last corner: moved, it grows past
    # the 2,047 the reader reads, and the last corner reads 0 0 0.
    head, tail = "1 0 0 0 1 0 0 1 1 0", "0 1 0"
    value = head + " " * (2045 - len(head) - len(tail)) + tail
    write("sceneedit", "regression-value-past-the-readers-cut",
          ("[Objekty]\no1=" + value + "\n").encode() + marker + move)
    # A key written twice: deleting the line read brings in the other.
    write("sceneedit", "regression-delete-of-a-key-written-twice",
          ("[Objekty]\no1=" + FLOOR + "\no1=1 0 0 0 1 0 0 1 1 0 0 1 0\n").encode() + marker +
          delete)
    # The same where the other line holds a malformed number: the scene no longer loads.
    write("sceneedit", "regression-delete-of-a-key-written-twice-unloadable",
          b"[Objekty]\nk1=1 0 0 0 1 1 1 1 1 1 1 1 1\nk1=1 0 0 0 1&1\n" + marker + delete)
    # [Objekty] with more key names than the reader lists (16384 bytes of names): deleting one
    # that is listed lets the next name in, an object the plan never showed.
    names = "".join("o%d%s=%s\n" % (1000 + i, "x" * 95, FLOOR) for i in range(162))
    names += "o" + "y" * 17 + "=" + FLOOR + "\no2=1 0 0 0 1 0 0 1 1 0 0 1 0\n"
    write("sceneedit", "regression-delete-lets-a-key-past-the-listing-in",
          ("[Objekty]\n" + names).encode() + marker + delete)


def main():
    if os.environ.get("TARVIK_CORPUS_DIR"):
        global CORPUS
        CORPUS = os.environ["TARVIK_CORPUS_DIR"]
    for name, text in INI_SEEDS.items():
        write("ini", name, text)
    write("ini", "scene", SCENE)
    write_scenes(write_textures())
    write_scene_edits()


if __name__ == "__main__":
    sys.exit(main())
