#!/usr/bin/python3
"""Codes the 8-bit frame of a DICOM file with libjpeg-turbo's cjpeg and writes what djpeg
decodes from the same stream.

cjpeg_coded.py SOURCE OUTDIR [CJPEG OPTION ...]
Writes OUTDIR/coded.dcm (the stream as the frame of a JPEG baseline file: YBR_FULL_422 for
colour coded as YCbCr, RGB for colour coded with -rgb, MONOCHROME2 for gray) and OUTDIR/peer.raw:
djpeg's samples, 32-bit little endian, row by row, pixel by pixel, sample by sample."""
import os
import subprocess
import sys

import numpy
import pydicom
from pydicom.encaps import encapsulate


def main():
    source, out, options = sys.argv[1], sys.argv[2], sys.argv[3:]
    ds = pydicom.dcmread(source)
    pixels = ds.pixel_array.astype(numpy.uint8)
    colour = int(ds.SamplesPerPixel) == 3
    pnm, stream = os.path.join(out, "source.pnm"), os.path.join(out, "coded.jpg")
    with open(pnm, "wb") as f:
        f.write(b"%s %d %d 255\n" % (b"P6" if colour else b"P5", ds.Columns, ds.Rows))
        f.write(pixels.tobytes())
    subprocess.run(["cjpeg", *options, "-outfile", stream, pnm], check=True)
    decoded = subprocess.run(["djpeg", "-pnm", stream], check=True, capture_output=True).stdout
    header_end = 0
    for _ in range(4):  # magic, width, height, maximum
        while decoded[header_end:header_end + 1].isspace():
            header_end += 1
        while not decoded[header_end:header_end + 1].isspace():
            header_end += 1
    samples = numpy.frombuffer(decoded[header_end + 1:], dtype=numpy.uint8)
    samples.astype("<u4").tofile(os.path.join(out, "peer.raw"))

    ds.PixelData = encapsulate([open(stream, "rb").read()])
    ds["PixelData"].VR = "OB"
    if colour:
        ds.PhotometricInterpretation = "RGB" if "-rgb" in options else "YBR_FULL_422"
        ds.PlanarConfiguration = 0
    ds.file_meta.TransferSyntaxUID = "1.2.840.10008.1.2.4.50"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, "coded.dcm"), write_like_original=False)


if __name__ == "__main__":
    main()
