#!/usr/bin/python3
"""The stored sample values a peer decodes from a DICOM file, for the sample file sweep.

peer_reference.py SOURCE OUTDIR [PEER]
Writes OUTDIR/status.txt, one line:
  not-dicom                      pydicom does not read the file as DICOM
  no-pixel-data                  pydicom reads the file and finds no Pixel Data, or no
                                 description of it (Bits Stored missing)
  peer NAME TOLERANCE            OUTDIR/reference.raw holds the values NAME decoded
  undecoded MESSAGES             no peer decodes the pixel data
and, for 8-bit JPEG baseline frames, OUTDIR/djpeg.raw: the values djpeg decodes from each
frame's stream. Values are 32-bit little endian, frame by frame, row by row, pixel by pixel,
sample by sample, masked to the Bits Stored of SOURCE.

The peer is chosen by transfer syntax: dcmdjpeg for JPEG, gdcmconv --raw for JPEG 2000 and
JPEG-LS, pydicom itself for native and RLE data, each falling back on the others; PEER, when
given, is the only one asked."""
import os
import subprocess
import sys

import numpy
import pydicom
from pydicom.encaps import generate_pixel_data_frame

JPEG_LOSSY = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51"}
JPEG = JPEG_LOSSY | {"1.2.840.10008.1.2.4.57", "1.2.840.10008.1.2.4.70"}
J2K = {"1.2.840.10008.1.2.4.90", "1.2.840.10008.1.2.4.91"}
JPEG_LS = {"1.2.840.10008.1.2.4.80", "1.2.840.10008.1.2.4.81"}
RLE = {"1.2.840.10008.1.2.5"}


def values_of(ds, bits_stored):
    pixels = ds.pixel_array
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    samples = int(ds.SamplesPerPixel)
    pixels = pixels.reshape(frames, int(ds.Rows), int(ds.Columns), samples)
    return (pixels.astype(numpy.int64) & ((1 << bits_stored) - 1)).astype("<u4")


def through(command, source, outdir):
    """Runs a peer that writes a native copy, then reads that copy's values."""
    native = os.path.join(outdir, "native.dcm")
    if os.path.exists(native):
        os.remove(native)
    run = subprocess.run(command + [source, native], capture_output=True, timeout=120)
    if run.returncode != 0 or not os.path.exists(native):
        raise RuntimeError(run.stderr.decode(errors="replace").strip()[:200] or "failed")
    return pydicom.dcmread(native)


def djpeg_values(ds, outdir, bits_stored):
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    out = []
    for index, stream in enumerate(generate_pixel_data_frame(ds.PixelData, frames)):
        path = os.path.join(outdir, "frame%d.jpg" % index)
        with open(path, "wb") as f:
            f.write(stream)
        run = subprocess.run(["djpeg", "-pnm", path], capture_output=True, timeout=60)
        if run.returncode != 0:
            return None
        data = run.stdout
        # P5 or P6: magic, width, height, maximum, then the samples
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            fields.append(data[start:at])
        samples = numpy.frombuffer(data[at + 1:], dtype=numpy.uint8)
        out.append(samples.astype(numpy.int64) & ((1 << bits_stored) - 1))
    return numpy.concatenate(out).astype("<u4")


def main():
    source, outdir = sys.argv[1], sys.argv[2]
    status = os.path.join(outdir, "status.txt")
    try:  # data sets without a meta header are read too
        ds = pydicom.dcmread(source, force=True)
        ds.get("PatientName")  # parses the elements up to it
    except Exception:
        open(status, "w").write("not-dicom\n")
        return
    if "PixelData" not in ds or "BitsStored" not in ds:
        open(status, "w").write("no-pixel-data\n")
        return
    meta = getattr(ds, "file_meta", None)
    syntax = str(meta.TransferSyntaxUID) if meta is not None and "TransferSyntaxUID" in meta else ""
    bits_stored = int(ds.BitsStored)
    pydicom_peer = ("pydicom", lambda: ds)
    dcmdjpeg = ("dcmdjpeg", lambda: through(["dcmdjpeg"], source, outdir))
    dcmdrle = ("dcmdrle", lambda: through(["dcmdrle"], source, outdir))
    gdcmconv = ("gdcmconv", lambda: through(["gdcmconv", "--raw"], source, outdir))
    if syntax in JPEG:
        order = [dcmdjpeg, gdcmconv, pydicom_peer]
    elif len(sys.argv) > 3:  # a listed peer for a native file
        order = [pydicom_peer, gdcmconv, dcmdjpeg]
    elif syntax in J2K or syntax in JPEG_LS:
        order = [gdcmconv, pydicom_peer]
    elif syntax in RLE:
        order = [pydicom_peer, dcmdrle, gdcmconv]
    else:
        order = [pydicom_peer, gdcmconv]
    if len(sys.argv) > 3:
        order = [peer for peer in order if peer[0] == sys.argv[3]]
    tolerance = 2 if syntax in JPEG_LOSSY else 0
    errors = []
    for name, decode in order:
        try:
            values = values_of(decode(), bits_stored)
        except Exception as error:  # a peer that cannot decode: the next one is tried
            errors.append("%s: %s" % (name, str(error).replace("\n", " ")[:200]))
            continue
        values.tofile(os.path.join(outdir, "reference.raw"))
        open(status, "w").write("peer %s %d\n" % (name, tolerance))
        if syntax == "1.2.840.10008.1.2.4.50":
            djpeg = djpeg_values(ds, outdir, bits_stored)
            if djpeg is not None:
                djpeg.tofile(os.path.join(outdir, "djpeg.raw"))
        return
    open(status, "w").write("undecoded %s\n" % "; ".join(errors))


if __name__ == "__main__":
    main()
