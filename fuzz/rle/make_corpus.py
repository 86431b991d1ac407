#!/usr/bin/python3
"""Writes the seeds of fuzz_rle_decode into corpus/rle_decode: the first frame of each of
pydicom's RLE test files, behind the eight layout bytes the harness reads."""
import hashlib
import struct
from pathlib import Path

import pydicom
from pydicom.encaps import generate_pixel_data_frame

FILES = Path('/usr/lib/python3/dist-packages/pydicom/data/test_files')
BITS = {8: 0, 16: 1, 32: 2}


def main():
    out = Path(__file__).parent / 'corpus' / 'rle_decode'
    out.mkdir(parents=True, exist_ok=True)
    for path in sorted(FILES.glob('*_rle*.dcm')) + [FILES / 'MR_small_RLE.dcm']:
        ds = pydicom.dcmread(path)
        frame = next(generate_pixel_data_frame(ds.PixelData, int(ds.get('NumberOfFrames', 1))))
        layout = struct.pack('<HHBBBB', ds.Rows, ds.Columns, ds.SamplesPerPixel,
                             BITS[ds.BitsAllocated], 0, 0)
        seed = layout + frame
        (out / hashlib.sha1(seed).hexdigest()).write_bytes(seed)


if __name__ == '__main__':
    main()
