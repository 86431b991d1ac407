#!/usr/bin/python3
"""Codes a native 12-bit colour DICOM file with libjpeg-tools' `jpeg` (extended sequential DCT,
components sampled as given) and writes it as a JPEG extended file labelled YBR_FULL, the
colour space `jpeg` codes in.

jpeg_coded.py SOURCE OUT SAMPLING      (SAMPLING as jpeg -s takes it: 1x1,2x2,2x2 for 4:2:0)"""
import os
import subprocess
import sys
import tempfile

import pydicom
from pydicom.encaps import encapsulate


def main():
    source, out, sampling = sys.argv[1:4]
    ds = pydicom.dcmread(source)
    pixels = ds.pixel_array.astype(">u2")
    with tempfile.TemporaryDirectory() as work:
        ppm, stream = os.path.join(work, "in.ppm"), os.path.join(work, "out.jpg")
        with open(ppm, "wb") as f:
            f.write(b"P6 %d %d 4095\n" % (ds.Columns, ds.Rows) + pixels.tobytes())
        subprocess.run(["jpeg", "-q", "90", "-s", sampling, ppm, stream], check=True,
                       capture_output=True)
        coded = open(stream, "rb").read()
    ds.PixelData = encapsulate([coded])
    ds["PixelData"].VR = "OB"
    ds.PhotometricInterpretation = "YBR_FULL"
    ds.file_meta.TransferSyntaxUID = "1.2.840.10008.1.2.4.51"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(out, write_like_original=False)


if __name__ == "__main__":
    main()
