#!/usr/bin/python3
"""Interop test of the image description and the frames of every file with pixel data.

For each file pydicom reads with a root-level Pixel Data element, our description (rows,
columns, samples, bits, pixel representation, planar configuration, photometric
interpretation, frame count) must equal pydicom's reading, and each frame's stored bytes must
equal pydicom's: generate_pixel_data_frame for encapsulated data, the frame's slice of the value
for native data (in native byte order, as every value is read; frames of one bit a pixel
from their place in the one bit stream). Besides the sample files, multi-fragment frames made by dcmcjpeg (+fs 1) and
gdcmconv (--split) are checked the same way.

usage: check_image.py BIN_DIR WORK_DIR INPUT_DIR...
"""
import os
import shutil
import sys

import numpy
import pydicom
from pydicom.encaps import generate_pixel_data_frame

from runner import crash_of, lines, report, run

FIELDS = [("rows", "Rows"), ("columns", "Columns"), ("samples", "SamplesPerPixel"),
          ("allocated", "BitsAllocated"), ("stored", "BitsStored"), ("high", "HighBit")]


def native_order(ds, data):
    """Pixel data of a big-endian file in the order our frames come in: native (little-endian)
    units of the element's VR, as every value of the data set is read."""
    if ds.file_meta.TransferSyntaxUID != pydicom.uid.ExplicitVRBigEndian or \
            ds["PixelData"].VR != "OW":
        return data
    swapped = bytearray(data)
    swapped[0::2], swapped[1::2] = data[1::2], data[0::2]
    return bytes(swapped)


def pydicom_frames(ds):
    """The stored bytes of each frame as pydicom sees them."""
    frames = int(ds.get("NumberOfFrames", 1) or 1)
    data = native_order(ds, ds.PixelData)
    if ds.file_meta.TransferSyntaxUID.is_compressed:
        return list(generate_pixel_data_frame(data, frames))
    samples = int(ds.get("SamplesPerPixel", 1))
    if ds.BitsAllocated == 1 and samples == 1:
        return bit_frames(ds, data, frames)
    if str(ds.PhotometricInterpretation).strip() == "YBR_FULL_422":  # Y Y Cb Cr a pixel pair
        size = ((ds.BitsAllocated - 1) // 8 + 1) * 2 * ds.Columns * ds.Rows
    else:
        size = ((ds.BitsAllocated - 1) // 8 + 1) * samples * ds.Columns * ds.Rows
    count = max(1, len(data) // size) if data else 0
    return [data[i * size:(i + 1) * size].ljust(size, b"\0") for i in range(count)]


def bit_frames(ds, data, frames):
    """Frames of one bit a pixel as pydicom reads them: one bit stream, least significant bit
    first, frame k from bit k x rows x columns; each frame packed again from bit 0."""
    bits = ds.Rows * ds.Columns
    stream = numpy.unpackbits(numpy.frombuffer(data, numpy.uint8), bitorder="little")
    count = min(frames, len(stream) // bits) if data else 0
    return [numpy.packbits(stream[k * bits:(k + 1) * bits], bitorder="little").tobytes()
            for k in range(max(count, 1 if data else 0))]


def check(programs_dir, work, path):
    """The problems found with one file; None when the file has no pixel data to compare."""
    try:
        ds = pydicom.dcmread(path)
        if "PixelData" not in ds or "Rows" not in ds:
            return None
        expected = pydicom_frames(ds)
    except Exception:
        return None  # pydicom cannot give frames: nothing to compare with
    out = os.path.join(work, "frames")
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    process = run([os.path.join(programs_dir, "vtdic_image"), path, out])
    crash = crash_of(process)
    if crash:
        return [crash]
    ours = dict(line.split(" ", 1) for line in lines(process) if " " in line)
    if ours.get("result") != "0":
        return [f"no description: {lines(process)}"]
    problems = []
    samples = int(ds.get("SamplesPerPixel", 1))
    wanted = [(name, str(int(ds.get(keyword)))) for name, keyword in FIELDS]
    if samples == 1:  # three samples describe their representation as 0
        wanted.append(("representation", str(int(ds.PixelRepresentation))))
    if samples > 1:
        wanted.append(("planar", str(int(ds.get("PlanarConfiguration", 0)))))
    wanted.append(("photometric", str(ds.PhotometricInterpretation).strip()))
    wanted.append(("frames", str(len(expected))))
    for name, value in wanted:
        if ours.get(name) != value:
            problems.append(f"{name}: ours {ours.get(name)}, pydicom {value}")
    for index, frame in enumerate(expected):
        name = os.path.join(out, f"frame{index}.bin")
        mine = open(name, "rb").read() if os.path.exists(name) else None
        if mine != frame:
            size = "missing" if mine is None else f"{len(mine)} bytes"
            problems.append(f"frame {index}: ours {size}, pydicom {len(frame)} bytes")
    return problems


def multiframe_source(work, inputs):
    """A native three-frame 16-bit image: MR_small's frame, then it inverted and halved."""
    source = next(p for p in inputs if os.path.basename(p) == "MR_small.dcm")
    ds = pydicom.dcmread(source)
    pixels = ds.pixel_array
    frames = [pixels, pixels.max() - pixels, pixels // 2]
    ds.PixelData = b"".join(frame.astype(pixels.dtype).tobytes() for frame in frames)
    ds.NumberOfFrames = len(frames)
    target = os.path.join(work, "MR_small_3frames.dcm")
    ds.save_as(target)
    return target


def one_bit_frames(work, inputs):
    """Three 5 x 5 frames of one bit a pixel, packed by pydicom: each frame after the last
    without padding, so that the second and third start inside a byte."""
    from pydicom.pixel_data_handlers.numpy_handler import pack_bits
    source = next(p for p in inputs if os.path.basename(p) == "MR_small.dcm")
    ds = pydicom.dcmread(source)
    frames = numpy.random.default_rng(5).integers(0, 2, (3, 5, 5), dtype=numpy.uint8)
    ds.Rows = ds.Columns = 5
    ds.BitsAllocated = ds.BitsStored = 1
    ds.HighBit = ds.PixelRepresentation = 0
    ds.NumberOfFrames = 3
    ds.PixelData = pack_bits(frames.ravel())
    target = os.path.join(work, "one_bit_3frames.dcm")
    ds.save_as(target)
    return target


def made_inputs(work, inputs):
    """Multi-fragment frames written by the peers: dcmcjpeg with 1 KiB fragments (with and
    without an offset table), and gdcmconv splitting a JPEG stream into 1000-byte fragments."""
    native = multiframe_source(work, inputs)
    made = []
    for suffix, command in (("dcmcjpeg_fs1", ["dcmcjpeg", "+e1", "+fs", "1"]),
                            ("dcmcjpeg_fs1_no_table", ["dcmcjpeg", "+e1", "+fs", "1", "-ot"])):
        target = f"{native}.{suffix}.dcm"
        if run(command + [native, target]).returncode == 0:
            made.append(target)
    single = next(p for p in inputs if os.path.basename(p) == "MR_small.dcm")
    jpeg = os.path.join(work, "MR_small.gdcm_jpeg.dcm")
    split = os.path.join(work, "MR_small.gdcm_split.dcm")
    if (run(["gdcmconv", "--jpeg", single, jpeg]).returncode == 0 and
            run(["gdcmconv", "--split", "1000", jpeg, split]).returncode == 0):
        made.append(split)
    return made


def main():
    programs_dir, work, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    os.makedirs(work, exist_ok=True)
    inputs = sorted(os.path.join(root, name) for folder in folders
                    for root, _, names in os.walk(folder) for name in names)
    made = made_inputs(work, inputs)
    if len(made) < 3:
        print(f"the peers made only {len(made)} multi-fragment files")
        return 1
    made.append(one_bit_frames(work, inputs))
    return report((path, check(programs_dir, work, path)) for path in inputs + made)


if __name__ == "__main__":
    sys.exit(main())
