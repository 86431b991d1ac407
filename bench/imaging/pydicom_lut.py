#!/usr/bin/python3
"""pydicom's apply_modality_lut and apply_voi_lut on the benchmark's frame (the same pattern
and attributes as lut_bench.cpp); prints the best time of REPEAT runs in milliseconds."""
import sys
import time

import numpy as np
from pydicom.dataset import Dataset
from pydicom.pixel_data_handlers.util import apply_modality_lut, apply_voi_lut

SIDE = 2048


def frame():
    state = np.uint64(12345)
    out = np.empty(SIDE * SIDE, dtype=np.uint16)
    # The C++ generator, vectorised: x_{n+1} = x_n * 1103515245 + 12345 (mod 2^32).
    a, c, m = 1103515245, 12345, 2 ** 32
    values = np.empty(SIDE * SIDE, dtype=np.uint64)
    x = int(state)
    for i in range(SIDE * SIDE):  # once, outside the timing
        x = (x * a + c) % m
        values[i] = x
    out[:] = (values >> np.uint64(16)) & np.uint64(0x0FFF)
    return out.reshape(SIDE, SIDE)


def main():
    repeat = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    ds = Dataset()
    ds.BitsStored, ds.BitsAllocated, ds.PixelRepresentation = 12, 16, 0
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.RescaleIntercept, ds.RescaleSlope, ds.RescaleType = -1024, 1.5, "HU"
    ds.WindowCenter, ds.WindowWidth = 40, 400
    arr = frame()
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        apply_voi_lut(apply_modality_lut(arr, ds), ds)
        best = min(best, time.perf_counter() - start)
    print(f"{best * 1000:.2f}")


if __name__ == "__main__":
    main()
