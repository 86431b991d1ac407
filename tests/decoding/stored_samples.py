#!/usr/bin/python3
"""Stored sample values of every frame of a DICOM file as a peer reads them.

stored_samples.py SOURCE OUT [native-file]
Writes OUT: 32-bit little-endian values, frame by frame, row by row, pixel by pixel, sample by
sample, each masked to the Bits Stored of SOURCE (a peer may change it in its output). The values are pydicom's pixel_array of SOURCE, or of
native-file when given (a peer's decompression of SOURCE, read natively by pydicom)."""
import sys

import numpy
import pydicom


def main():
    source, out = sys.argv[1], sys.argv[2]
    ds = pydicom.dcmread(sys.argv[3] if len(sys.argv) > 3 else source)
    pixels = ds.pixel_array
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    samples = int(ds.SamplesPerPixel)
    pixels = pixels.reshape(frames, int(ds.Rows), int(ds.Columns), samples)
    mask = (1 << int(pydicom.dcmread(source, stop_before_pixels=True).BitsStored)) - 1
    values = pixels.astype(numpy.int64) & mask
    values.astype("<u4").tofile(out)


if __name__ == "__main__":
    main()
