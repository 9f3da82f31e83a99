#!/usr/bin/env python3
"""Writes the pictures of the picture test into a directory: a yellow
placeable WMF and a magenta EMF, each one filled rectangle, made byte by
byte from the metafile formats (ImageMagick makes the BMP, JPEG and ICO).

    make_pictures.py DIR
"""
import struct
import sys


def wmf_record(function, params):
    return struct.pack("<IH", 3 + len(params), function) + struct.pack(f"<{len(params)}H", *params)


def placeable_wmf(rgb):
    r, g, b = rgb
    colour = r | g << 8 | b << 16
    records = b"".join([
        wmf_record(0x020B, [0, 0]),  # SETWINDOWORG (y, x)
        wmf_record(0x020C, [1000, 1000]),  # SETWINDOWEXT (y, x)
        wmf_record(0x02FC, [0, colour & 0xFFFF, colour >> 16, 0]),  # CREATEBRUSHINDIRECT
        wmf_record(0x012D, [0]),  # SELECTOBJECT
        wmf_record(0x041B, [1000, 1000, 0, 0]),  # RECTANGLE (bottom, right, top, left)
        wmf_record(0x0000, []),  # EOF
    ])
    words = (18 + len(records)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x300, words, 1, 7, 0)
    # Placeable header: 1000 units to the inch over 1000 x 1000 units, one inch square.
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, 1000, 1000, 1000, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + records


def emf(rgb):
    r, g, b = rgb
    colour = r | g << 8 | b << 16
    records = [
        struct.pack("<IIIIII", 39, 24, 1, 0, colour, 0),  # CREATEBRUSHINDIRECT
        struct.pack("<III", 37, 12, 1),  # SELECTOBJECT
        struct.pack("<IIiiii", 43, 24, 0, 0, 81, 81),  # RECTANGLE
        struct.pack("<IIIII", 14, 20, 0, 16, 20),  # EOF
    ]
    size = 88 + sum(len(r) for r in records)
    header = struct.pack("<II4i4iIIIIHHIIIii ii".replace(" ", ""), 1, 88, 0, 0, 81, 81,
                         0, 0, 2540, 2540, 0x464D4520, 0x10000, size, 1 + len(records), 2, 0,
                         0, 0, 0, 1024, 768, 320, 240)
    return header + b"".join(records)


def main():
    directory = sys.argv[1]
    with open(f"{directory}/yellow.wmf", "wb") as f:
        f.write(placeable_wmf((255, 255, 0)))
    with open(f"{directory}/magenta.emf", "wb") as f:
        f.write(emf((255, 0, 255)))


if __name__ == "__main__":
    main()
