#!/usr/bin/env python3
"""Writes the seed files of fuzz_annotation_page: small annotation files of every object type."""
import os
import struct
import sys

def obj(kind, points=(), text=b"", fill=0, rect=(0.0, 0.0, 4.0, 4.0)):
    body = struct.pack("<II4dI", kind, fill, *rect, len(points))
    for x, y in points:
        body += struct.pack("<2d", x, y)
    body += struct.pack("<I", len(text)) + text + (b"\0" if len(text) % 2 else b"")
    return body

def page(objects):
    body = struct.pack("<I", len(objects)) + b"".join(objects)
    return struct.pack("<I", len(body)) + body

def file(pages):
    return b"VTAN" + struct.pack("<HHI", 1, 0, len(pages)) + b"".join(pages)

SEEDS = {
    "empty_file": file([]),
    "one_point": file([page([obj(19, [(1.0, 2.0)])])]),
    "shapes": file([page([obj(8, [(0, 0), (5, 5)]), obj(4, fill=2), obj(12), obj(10, [(0, 0), (1, 0), (1, 1)], fill=2),
                          obj(24, [(0, 0), (1, 2), (2, 0)]), obj(25, [(0, 0), (1, 2), (2, 0)])])]),
    "texts": file([page([obj(15, text=b"odd"), obj(27, [(9, 9)], text=b"callout")])]),
    "two_pages": file([page([obj(11, [(0, 0), (3, 3)])]), page([obj(1, [(1, 1), (2, 2)]), obj(5, [(0, 0)])])]),
}

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "annotation_page")
os.makedirs(out, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
