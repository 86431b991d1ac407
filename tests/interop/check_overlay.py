#!/usr/bin/python3
"""Interop test of overlays and of the tables we write.

Reading: overlays written by pydicom (one frame, and three frames of 10 x 13 packed one after
the other) must give our bit planes equal to pydicom's overlay_array.
Writing: a window, a VOI table, an overlay and (for a palette image) new palette tables written
by us into copies of sample files must read back in pydicom as written, and dciodvfy must report
no error that it did not report for the input.

usage: check_overlay.py BIN_DIR WORK_DIR TEST_FILES_DIR
"""
import os
import re
import shutil
import sys

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.numpy_handler import pack_bits
from pydicom.pixel_data_handlers.util import apply_color_lut

from runner import crash_of, lines, report, run


def our_overlays(programs, path):
    process = run([os.path.join(programs, "vtdic_overlay"), "read", path])
    crash = crash_of(process)
    if crash or process.returncode != 0:
        raise RuntimeError(crash or "read failed")
    planes, current = {}, None
    for line in lines(process):
        if line.startswith("overlay"):
            _, index, frame, _, _ = line.split()
            current = planes.setdefault(int(index), {}).setdefault(int(frame), [])
        else:
            current.append([int(c) for c in line])
    return {index: np.array([frames[f] for f in sorted(frames)]) for index, frames in planes.items()}


def with_overlay(source, target, rows, columns, frames, seed):
    ds = pydicom.dcmread(source)
    planes = np.random.default_rng(seed).integers(0, 2, size=(frames, rows, columns), dtype=np.uint8)
    ds.add_new(0x60000010, "US", rows)
    ds.add_new(0x60000011, "US", columns)
    ds.add_new(0x60000040, "CS", "G")
    ds.add_new(0x60000050, "SS", [1, 1])
    ds.add_new(0x60000100, "US", 1)
    ds.add_new(0x60000102, "US", 0)
    if frames > 1:
        ds.add_new(0x60000015, "IS", frames)
    ds.add_new(0x60003000, "OW", pack_bits(planes.ravel()))
    ds.save_as(target)


def check_read(programs, path):
    ds = pydicom.dcmread(path)
    expected = np.asarray(ds.overlay_array(0x6000))
    if expected.ndim == 2:
        expected = expected[np.newaxis]
    ours = our_overlays(programs, path).get(0)
    if ours is None or not np.array_equal(ours, expected):
        return [f"overlay differs from pydicom's overlay_array ({expected.shape})"]
    return []


def errors(path):
    process = run(["dciodvfy", path])
    text = (process.stdout + process.stderr).decode("utf-8", "replace")
    return {re.sub(r"\s+", " ", line).strip() for line in text.splitlines()
            if line.startswith("Error")}


def check_write(programs, work, source):
    target = os.path.join(work, "written_" + os.path.basename(source))
    process = run([os.path.join(programs, "vtdic_overlay"), "write", source, target])
    if crash_of(process) or process.returncode != 0:
        return [f"writing failed: {crash_of(process) or process.returncode}"]
    problems = []
    ds = pydicom.dcmread(target)
    if ds.PhotometricInterpretation.startswith("MONOCHROME"):
        def values(value):
            return [float(v) for v in (value if isinstance(value, pydicom.multival.MultiValue)
                                       else [value])]

        # Window 1 is appended: the last window (the first when the input had none).
        if values(ds.WindowCenter)[-1] != 500 or values(ds.WindowWidth)[-1] != 1000:
            problems.append("the window is not as written")
        item = ds.VOILUTSequence[0]
        data = np.frombuffer(item.LUTData, "<u2") if isinstance(item.LUTData, bytes) \
            else np.array(item.LUTData)
        if list(item.LUTDescriptor) != [4096, 0, 16] or not np.array_equal(data, np.arange(4096) * 65535 // 4095):
            problems.append("VOI table not as written")
    else:
        rgb = apply_color_lut(np.arange(256), ds).astype(np.int64)
        ramp = np.arange(256)
        if not (np.array_equal(rgb[:, 0], ramp) and np.array_equal(rgb[:, 1], 255 - ramp)
                and np.array_equal(rgb[:, 2], 255 - ramp // 2)):
            problems.append("palette tables not as written")
    y, x = np.mgrid[0:ds.Rows, 0:ds.Columns]
    if not np.array_equal(ds.overlay_array(0x6000), ((x // 3 + y // 3) % 2).astype(np.uint8)):
        problems.append("overlay not as written")
    new = errors(target) - errors(source)
    if new:
        problems.append(f"dciodvfy errors the input did not have: {sorted(new)}")
    return problems


def main():
    programs, work, files = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    mr = os.path.join(files, "MR_small.dcm")
    reads = []
    for name, rows, columns, frames in (("one_frame", 64, 64, 1), ("three_frames", 10, 13, 3)):
        target = os.path.join(work, f"overlay_{name}.dcm")
        with_overlay(mr, target, rows, columns, frames, len(reads))
        reads.append(target)
    rgb, palette = os.path.join(work, "rgb.dcm"), os.path.join(work, "palette.dcm")
    if run(["dcmdrle", os.path.join(files, "SC_rgb_rle.dcm"), rgb]).returncode != 0 or \
            run(["dcmquant", "+pc", "256", rgb, palette]).returncode != 0:
        print("the peers could not make a palette image")
        return 1
    writes = [mr, os.path.join(files, "CT_small.dcm"), palette]
    return report([(f"read {path}", check_read(programs, path)) for path in reads] +
                  [(f"write {path}", check_write(programs, work, path)) for path in writes])

if __name__ == "__main__":
    sys.exit(main())
