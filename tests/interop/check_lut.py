#!/usr/bin/python3
"""Interop test of the modality and VOI transformations.

On native gray images with a rescale, a Modality LUT Sequence, windows or a VOI LUT Sequence
(the sample files, and copies given tables by dcmmklut or windows by pydicom), the values after
our modality step must equal pydicom's apply_modality_lut rounded half up, and our display
levels must equal pydicom's apply_voi_lut scaled to 0 .. 255 within 1: a window's output range
is the one pydicom gives apply_windowing (bits stored, through the rescale), a table's the
levels its largest entry needs.

usage: check_lut.py BIN_DIR WORK_DIR TEST_FILES_DIR
"""
import os
import shutil
import sys

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut, apply_voi_lut

from runner import crash_of, lines, report, run


def window_range(ds):
    """The output range pydicom's windowing maps onto (pixel_data_handlers.util)."""
    bits = ds.BitsStored
    low, high = (0, 2 ** bits - 1) if ds.PixelRepresentation == 0 else \
        (-(2 ** (bits - 1)), 2 ** (bits - 1) - 1)
    if "ModalityLUTSequence" in ds:
        low, high = 0, 2 ** ds.ModalityLUTSequence[0].LUTDescriptor[2] - 1
    elif "RescaleSlope" in ds and "RescaleIntercept" in ds:
        slope, intercept = float(ds.RescaleSlope), float(ds.RescaleIntercept)
        low, high = low * slope + intercept, high * slope + intercept
    return low, high


def expected_levels(ds, modality):
    voi = apply_voi_lut(modality, ds, index=0).astype(np.float64)
    if "WindowCenter" in ds:
        low, high = window_range(ds)
        return (voi - low) / (high - low) * 255
    item = ds.VOILUTSequence[0]
    data = item.LUTData
    if isinstance(data, bytes):
        entries = item.LUTDescriptor[0] or 65536
        data = np.frombuffer(data, "<u1" if len(data) < 2 * entries else "<u2")[:entries]
    largest = int(np.max(np.atleast_1d(data)))
    colors = 2 ** max(1, largest.bit_length())
    return voi / (colors - 1) * 255


def check(programs, path):
    ds = pydicom.dcmread(path)
    process = run([os.path.join(programs, "vtdic_lut"), path])
    crash = crash_of(process)
    if crash or process.returncode != 0:
        return [crash or f"failed: {process.stderr.decode()[-500:]}"]
    ours = {line.split(" ", 1)[0]: np.array(line.split()[1:], dtype=np.int64)
            for line in lines(process)}
    modality = apply_modality_lut(ds.pixel_array, ds)
    problems = []
    wanted = np.floor(np.asarray(modality, dtype=np.float64) + 0.5).ravel()
    if not np.array_equal(ours["modality"], wanted):
        bad = np.flatnonzero(ours["modality"] != wanted)
        problems.append(f"modality: {len(bad)} samples differ, first at {bad[0]}: ours "
                        f"{ours['modality'][bad[0]]}, pydicom {wanted[bad[0]]}")
    if "WindowCenter" in ds or "VOILUTSequence" in ds:
        levels = expected_levels(ds, modality).ravel()
        off = np.abs(ours["voi"] - levels)
        if off.max() > 1:
            at = int(np.argmax(off))
            problems.append(f"voi: {int((off > 1).sum())} samples off by more than 1, worst at "
                            f"{at}: ours {ours['voi'][at]}, pydicom {levels[at]:.2f}")
    return problems


def variants(work, files):
    """Copies of MR_small and CT_small with tables and windows of their own. (An 8-bit table
    as dcmmklut packs it, one byte per entry, is left out: pydicom 2.3 reads 8-bit LUT data only
    as one 16-bit word per entry.)"""
    made = []
    mr, ct = os.path.join(files, "MR_small.dcm"), os.path.join(files, "CT_small.dcm")

    def copy(source, name, edit=None):
        target = os.path.join(work, name)
        ds = pydicom.dcmread(source)
        if edit:
            edit(ds)
        ds.save_as(target)
        return target

    def no_windows(ds):
        del ds.WindowCenter
        del ds.WindowWidth

    def windowed(ds):
        ds.WindowCenter, ds.WindowWidth = 40, 400

    made.append(copy(ct, "CT_window.dcm", windowed))
    for name, options in (("MR_voi16.dcm", ["+Tv", "-b", "16", "-e", "4096", "-r", "50"]),
                          ("MR_voi12.dcm", ["+Tv", "-b", "12", "-e", "2048", "-f", "100"]),
                          ("MR_modality.dcm", ["+Tm", "-b", "16", "-e", "4096", "-r", "50"])):
        # dcmmklut writes a file holding the table alone; the table goes into a copy.
        table_file = os.path.join(work, "table_" + name)
        if run(["dcmmklut", "-q"] + options + [table_file]).returncode != 0:
            raise RuntimeError(f"dcmmklut failed for {name}")
        table = pydicom.dcmread(table_file, force=True)
        keyword = "VOILUTSequence" if "+Tv" in options else "ModalityLUTSequence"

        def add_table(ds, keyword=keyword, table=table):
            if keyword == "VOILUTSequence":
                no_windows(ds)
            ds[keyword] = table[keyword]

        made.append(copy(mr, name, add_table))
    return made


def main():
    programs, work, files = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    inputs = [os.path.join(files, name) for name in ("CT_small.dcm", "MR_small.dcm",
                                                      "MR_small_bigendian.dcm")]
    return report((path, check(programs, path)) for path in inputs + variants(work, files))

if __name__ == "__main__":
    sys.exit(main())
