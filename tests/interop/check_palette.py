#!/usr/bin/python3
"""Interop test of palette color tables.

Our tables (GetPaletteColorLUTData for red, green and blue) must equal pydicom's
apply_color_lut over the table's input range, for pydicom's colour palettes (segmented ones
included), for palette images made by dcmquant, and for palette images carrying segmented
tables of 8 and 16 bits (discrete, linear and indirect segments). gdcmconv --decompress-lut is
no reference: gdcm 3.0 aborts on palettes of fewer than 65536 entries and its linear segments
do not end at their target value.

usage: check_palette.py BIN_DIR WORK_DIR TEST_FILES_DIR PALETTES_DIR
"""
import os
import shutil
import sys

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_color_lut

from runner import crash_of, lines, report, run


def ours(programs, path):
    process = run([os.path.join(programs, "vtdic_palette"), path])
    crash = crash_of(process)
    if crash or process.returncode != 0:
        raise RuntimeError(crash or process.stderr.decode())
    table = {}
    for line in lines(process):
        name, *values = line.split()
        table[name] = np.array(values, dtype=np.int64)
    return table


def compare(programs, path):
    """Problems of our tables of path against pydicom's reading. Entries of linear segments
    may differ by 1: pydicom rounds them to the nearest integer, we divide as integers (so
    that the last one is the target exactly either way)."""
    ds = pydicom.dcmread(path)
    linear = any(f"Segmented{c}PaletteColorLookupTableData" in ds for c in ("Red", "Green", "Blue"))
    try:
        mine = ours(programs, path)
    except RuntimeError as error:
        return [str(error)]
    entries = ds.RedPaletteColorLookupTableDescriptor[0] or 65536
    first = int(mine["first"][0])
    rgb = apply_color_lut(np.arange(first, first + entries), ds).astype(np.int64)
    if ds.RedPaletteColorLookupTableDescriptor[2] == 8 and \
            entries > 256 and "RedPaletteColorLookupTableData" in ds:
        # pydicom 2.3 indexes 8-bit tables with 8-bit indices, which wrap past entry 255: the
        # table as pydicom reads it (one byte per entry) is the reference there.
        rgb = np.stack([np.frombuffer(ds[f"{c}PaletteColorLookupTableData"].value, "u1")
                        for c in ("Red", "Green", "Blue")], axis=1).astype(np.int64)
    problems = []
    for index, name in enumerate(("red", "green", "blue")):
        off = np.abs(mine[name] - rgb[:, index])
        if off.max() > (1 if linear else 0):
            bad = np.flatnonzero(off > (1 if linear else 0))
            at = bad[0] if len(bad) else 0
            problems.append(f"{name}: {len(bad)} entries differ, first at {at}")
    return problems


def made_inputs(work, files, palettes):
    made = []
    rgb = os.path.join(work, "rgb.dcm")
    if run(["dcmdrle", os.path.join(files, "SC_rgb_rle.dcm"), rgb]).returncode != 0:
        raise RuntimeError("dcmdrle failed")
    for colors in ("256", "4096"):
        target = os.path.join(work, f"quantized_{colors}.dcm")
        if run(["dcmquant", "+pc", colors, rgb, target]).returncode != 0:
            raise RuntimeError("dcmquant failed")
        made.append(target)
    # A gray image given the standard's segmented palette "fall" (8-bit segments), and one
    # given 16-bit segmented tables of discrete, linear and indirect segments.
    image = pydicom.dcmread(os.path.join(files, "MR_small.dcm"))
    image.PixelData = (image.pixel_array.astype(np.uint16) % 256).astype(np.uint8).tobytes()
    image.BitsAllocated, image.BitsStored, image.HighBit = 8, 8, 7
    image.PixelRepresentation = 0
    image.PhotometricInterpretation = "PALETTE COLOR"
    for keyword in ("SmallestImagePixelValue", "LargestImagePixelValue"):
        if keyword in image:
            del image[keyword]
    palette = pydicom.dcmread(os.path.join(palettes, "fall.dcm"))
    fall = image.copy()
    for element in palette:
        if element.tag.group == 0x0028:
            fall[element.tag] = element
    target = os.path.join(work, "segmented_fall.dcm")
    fall.save_as(target)
    made.append(target)

    segments = {"Red": [0, 2, 0, 1000, 1, 100, 30000, 1, 154, 65535],
                "Green": [0, 1, 65535, 1, 255, 0],
                "Blue": [0, 3, 5, 6, 7, 1, 100, 40000, 2, 1, 0, 0, 1, 150, 500]}
    for colour, words in segments.items():
        image.add_new(f"{colour}PaletteColorLookupTableDescriptor", "US", [256, 0, 16])
        image.add_new(f"Segmented{colour}PaletteColorLookupTableData", "OW",
                      np.array(words, dtype="<u2").tobytes())
    segmented = os.path.join(work, "segmented_16bit.dcm")
    image.save_as(segmented)
    made.append(segmented)
    return made


def main():
    programs, work, files, palettes = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    inputs = [os.path.join(palettes, name) for name in sorted(os.listdir(palettes))
              if name.endswith(".dcm")]
    inputs += made_inputs(work, files, palettes)
    return report(((path, compare(programs, path)) for path in inputs), "palettes")

if __name__ == "__main__":
    sys.exit(main())
