#!/usr/bin/python3
"""A JPEG 2000 frame with subsampled chroma, coded by opj_compress, and the stored values
opj_decompress decodes from it.

j2k_subsampled.py OUTDIR WIDTH HEIGHT DX DY PHOTOMETRIC
Writes OUTDIR/coded.dcm (8-bit Y, Cb and Cr, Cb and Cr sampled every DX columns and DY rows, in
one fragment of JPEG 2000 lossless) and OUTDIR/peer.raw: the components, each subsampled value
standing for the grid points it covers, 32-bit little endian, row by row, pixel by pixel, sample
by sample. They are the coded planes, which opj_decompress must give back as PGX files, one a
component at its own size; with horizontally subsampled chroma it converts them to RGB as sYCC
instead, and the coded planes alone are the reference (the coding is lossless)."""
import os
import subprocess
import sys

import numpy
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate
from pydicom.uid import generate_uid


def pgx(path):
    data = open(path, "rb").read()
    header, _, rest = data.partition(b"\n")
    fields = header.split()  # PG ML + 8 WIDTH HEIGHT (or with the sign and depth joined)
    width, height = int(fields[-2]), int(fields[-1])
    return numpy.frombuffer(rest[:width * height], dtype=numpy.uint8).reshape(height, width)


def main():
    out, width, height, dx, dy, photometric = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
    y, x = numpy.mgrid[0:height, 0:width]
    planes = [(x * 7 + y * 3) % 256,
              (x[::dy, ::dx] * 11 + 40) % 256, (y[::dy, ::dx] * 13 + 90) % 256]
    raw = os.path.join(out, "in.raw")
    with open(raw, "wb") as f:
        for plane in planes:
            f.write(plane.astype(numpy.uint8).tobytes())
    stream = os.path.join(out, "coded.j2k")
    subprocess.run(["opj_compress", "-n", "2", "-i", raw, "-o", stream, "-F",
                    "%d,%d,3,8,u@1x1:%dx%d:%dx%d" % (width, height, dx, dy, dx, dy)],
                   check=True, capture_output=True)
    subprocess.run(["opj_decompress", "-i", stream, "-o", os.path.join(out, "peer.pgx")],
                   check=True, capture_output=True)
    if dx == 1:
        for c, plane in enumerate(planes):
            decoded = pgx(os.path.join(out, "peer_%d.pgx" % c))
            if not numpy.array_equal(decoded, plane):
                sys.exit("opj_decompress gives other values for component %d" % c)
    full = [planes[0]] + [numpy.kron(c, numpy.ones((dy, dx), dtype=c.dtype))[:height, :width]
                          for c in planes[1:]]
    numpy.stack(full, -1).astype("<u4").tofile(os.path.join(out, "peer.raw"))

    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = "1.2.840.10008.1.2.4.90"
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.Rows, ds.Columns, ds.SamplesPerPixel = height, width, 3
    ds.PhotometricInterpretation = photometric
    ds.PlanarConfiguration = 0
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 8, 8, 7, 0
    ds.PixelData = encapsulate([open(stream, "rb").read()])
    ds["PixelData"].VR = "OB"
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(os.path.join(out, "coded.dcm"), write_like_original=False)


if __name__ == "__main__":
    main()
