#!/usr/bin/python3
"""`vtdic image` beside dcmtk's renderers: windowed gray within 1 of `dcm2pnm +Wi 1` (the file's
window; `+Wm`, the range of the values, where it has none), colour equal
to `dcmj2pnm` for native, RLE and lossless frames and within 2 for lossy YCbCr ones, and the
stored values of `--raw` equal to pydicom's.

usage: check_display.py BIN_DIR WORK_DIR FILES_DIR
"""
import os
import struct
import sys
import zlib

import pydicom

from runner import Programs, crash_of, report, run

# (file, peer renderer and its options, largest difference allowed)
CASES = [
    ("CT_small.dcm", ["dcm2pnm", "+Wm"], 1),
    ("MR_small.dcm", ["dcm2pnm", "+Wi", "1"], 1),
    ("MR_small_RLE.dcm", ["dcmj2pnm", "+Wi", "1"], 1),
    ("JPGExtended.dcm", ["dcmj2pnm", "+Wm"], 2),  # lossy: the decoders differ by a step
    ("SC_rgb_small_odd.dcm", ["dcm2pnm"], 0),
    ("SC_ybr_full_422_uncompressed.dcm", ["dcm2pnm"], 1),
    ("SC_rgb_rle_2frame.dcm", ["dcmj2pnm"], 0),
    ("SC_rgb_rle_16bit.dcm", ["dcmj2pnm"], 0),
    ("SC_rgb_jpeg_gdcm.dcm", ["dcmj2pnm"], 0),
    ("SC_rgb_jpeg_dcmtk.dcm", ["dcmj2pnm"], 2),
    ("SC_rgb_dcmtk_+eb+cr.dcm", ["dcmj2pnm"], 2),
    ("SC_jpeg_no_color_transform.dcm", ["dcmj2pnm"], 2),
    # 16-bit palette tables (files/README): scaled by their declared depth, as dcm2pnm does
    (os.path.join(os.path.dirname(os.path.abspath(__file__)), "files",
                  "palette_signed_implicit.dcm"), ["dcm2pnm"], 0),
]
RAW_CASES = ["CT_small.dcm", "MR_small_RLE.dcm", "MR_small_jp2klossless.dcm", "693_J2KI.dcm"]


def read_png(path):
    """(width, height, channels, depth, samples) of a PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 1
    step = channels * depth // 8
    line = width * step
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(line)
    for y in range(height):
        kind, row = raw[y * (line + 1)], bytearray(raw[y * (line + 1) + 1:(y + 1) * (line + 1)])
        for i in range(line):
            a = row[i - step] if i >= step else 0
            b, c = previous[i], previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + b) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(row))
        previous = row
    pixels = b"".join(rows)
    if depth == 16:
        samples = list(struct.unpack(f">{len(pixels) // 2}H", pixels))
    else:
        samples = list(pixels)
    return width, height, channels, samples


def read_pnm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    width, height, top = int(fields[1]), int(fields[2]), int(fields[3])
    channels = 3 if fields[0] == b"P6" else 1
    if top > 255:
        return width, height, channels, list(struct.unpack(f">{width * height * channels}H",
                                                           data[pos:pos + 2 * width * height * channels]))
    return width, height, channels, list(data[pos:pos + width * height * channels])


def compare(ours, theirs, tolerance):
    if ours[:3] != theirs[:3]:
        return [f"geometry {ours[:3]} here, {theirs[:3]} from the peer"]
    worst = max((abs(a - b) for a, b in zip(ours[3], theirs[3])), default=0)
    return [] if worst <= tolerance else [f"largest difference {worst}, {tolerance} allowed"]


def check_display(programs, work, files, name, peer, tolerance):
    source = os.path.join(files, name)
    base = os.path.join(work, os.path.basename(name))
    ours, theirs = base + ".png", base + ".pnm"
    made = run([programs.vtdic, "image", source, ours])
    if crash_of(made) or made.returncode != 0:
        return [f"vtdic image: {made.stderr.decode().strip()}"]
    rendered = run(peer + [source, theirs])
    if rendered.returncode != 0:
        return [f"{peer[0]}: {rendered.stderr.decode().strip()}"]
    return compare(read_png(ours), read_pnm(theirs), tolerance)


def check_raw(programs, work, files, name):
    source = os.path.join(files, name)
    ours = os.path.join(work, name + ".raw.png")
    made = run([programs.vtdic, "image", "--raw", source, ours])
    if crash_of(made) or made.returncode != 0:
        return [f"vtdic image --raw: {made.stderr.decode().strip()}"]
    ds = pydicom.dcmread(source)
    if ds.file_meta.TransferSyntaxUID.is_compressed and "RLE" not in ds.file_meta.TransferSyntaxUID.name:
        # pydicom here decodes neither JPEG nor JPEG 2000: gdcm's native copy
        native = os.path.join(work, name + ".native.dcm")
        if run(["gdcmconv", "--raw", source, native]).returncode != 0:
            return ["gdcmconv --raw failed"]
        pixels = pydicom.dcmread(native).pixel_array
    else:
        pixels = ds.pixel_array
    mask = (1 << int(ds.BitsStored)) - 1
    expected = [int(v) & mask for v in pixels.reshape(-1)[: int(ds.Rows) * int(ds.Columns)]]
    width, height, channels, samples = read_png(ours)
    if samples != expected:
        wrong = sum(1 for a, b in zip(samples, expected) if a != b)
        return [f"{wrong} stored values differ from pydicom's"]
    return []


def main():
    programs, work, files = Programs(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    results = [(os.path.basename(name), check_display(programs, work, files, name, peer, tolerance))
               for name, peer, tolerance in CASES]
    results += [(name + " --raw", check_raw(programs, work, files, name)) for name in RAW_CASES]
    return report(results)


if __name__ == "__main__":
    sys.exit(main())
