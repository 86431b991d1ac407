"""Side-by-side timing of frame decoding to stored samples.

Makes the inputs with the peers from one series of FRAMES 512x512 16-bit frames (a noisy disc of
12-bit values, as CT slices look): native (pydicom), RLE (dcmcrle), JPEG lossless SV1
(dcmcjpeg +e1), JPEG 2000 lossless (gdcmconv --j2k), an 8-bit copy coded JPEG baseline
(dcmcjpeg +eb), and a cine of FRAMES / 4 RGB frames, RLE. Then times, best of RUNS:
  - our decoding of every frame (bench_decode, load included),
  - dcmdrle / dcmdjpeg / `gdcmconv --raw` writing the native file, and pydicom's pixel_array
    where it decodes the syntax here,
  - `dcmconv` copying the native file: the floor of a whole dcmtk program.
Prints a table with our time as a fraction of each peer's.

usage: /usr/bin/python3 run_bench.py BENCH_DECODE WORK_DIR [FRAMES] [RUNS]
"""
import json
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def series(frames, bits):
    rng = np.random.default_rng(400)
    y, x = np.mgrid[0:512, 0:512]
    disc = (x - 256) ** 2 + (y - 270) ** 2 < 210 ** 2
    out = np.empty((frames, 512, 512), np.uint16)
    for f in range(frames):
        tissue = 1040 + 60 * np.sin((x + f) / 23.0) * np.cos(y / 31.0) + rng.normal(0, 12, (512, 512))
        out[f] = np.where(disc, tissue, 0).clip(0, 4095)
    return out if bits == 16 else (out >> 4).astype(np.uint8)


def rgb_cine(frames):
    y, x = np.mgrid[0:512, 0:512]
    out = np.empty((frames, 512, 512, 3), np.uint8)
    for f in range(frames):
        out[f, ..., 0] = (x + f) % 256
        out[f, ..., 1] = (y * 2) % 256
        out[f, ..., 2] = ((x + y) // 4 + f) % 256
    return out


def write_native(path, pixels, samples):
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "OT"
    ds.NumberOfFrames = pixels.shape[0]
    ds.Rows, ds.Columns = 512, 512
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = "RGB" if samples == 3 else "MONOCHROME2"
    if samples == 3:
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = pixels.dtype.itemsize * 8
    ds.BitsStored = 12 if pixels.dtype == np.uint16 else 8
    ds.HighBit = ds.BitsStored - 1
    ds.PixelRepresentation = 0
    ds.PixelData = pixels.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def best_of(runs, command):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, capture_output=True)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def pydicom_time(runs, path):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        try:
            pydicom.dcmread(path).pixel_array
        except Exception:  # no handler for the syntax here
            return None
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def main():
    driver, work = sys.argv[1], Path(sys.argv[2])
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    work.mkdir(parents=True, exist_ok=True)
    gray, gray8, rgb = work / "gray16.dcm", work / "gray8.dcm", work / "rgb.dcm"
    write_native(gray, series(frames, 16), 1)
    write_native(gray8, series(frames, 8), 1)
    write_native(rgb, rgb_cine(max(frames // 4, 1)), 3)
    inputs = {
        "RLE": (["dcmcrle", gray, work / "rle.dcm"], "dcmdrle"),
        "JPEG lossless SV1": (["dcmcjpeg", "+e1", gray, work / "jpegll.dcm"], "dcmdjpeg"),
        "JPEG 2000 lossless": (["gdcmconv", "--j2k", gray, work / "j2k.dcm"], "gdcmconv"),
        "JPEG baseline 8-bit": (["dcmcjpeg", "+eb", gray8, work / "jpegb.dcm"], "dcmdjpeg"),
        "RGB cine RLE": (["dcmcrle", rgb, work / "rgbrle.dcm"], "dcmdrle"),
    }
    floor = best_of(runs, ["dcmconv", gray, work / "copy.dcm"])
    print(f"dcmconv copy of the native file (floor): {floor:.3f} s")
    print(f"{'input':22} {'ours s':>8} {'peer':>9} {'peer s':>8} {'ratio':>6} {'pydicom s':>10}")
    for name, (make, peer) in inputs.items():
        subprocess.run([str(a) for a in make], check=True, capture_output=True)
        coded = make[-1]
        ours = json.loads(subprocess.run([driver, str(coded), str(runs)], check=True,
                                         capture_output=True).stdout)
        decode = [peer, "--raw"] if peer == "gdcmconv" else [peer]
        theirs = best_of(runs, decode + [str(coded), str(work / "decoded.dcm")])
        py = pydicom_time(1, coded)
        py_text = f"{py:10.3f}" if py is not None else f"{'-':>10}"
        print(f"{name:22} {ours['seconds']:8.3f} {peer:>9} {theirs:8.3f} "
              f"{ours['seconds'] / theirs:6.2f} {py_text}")


if __name__ == "__main__":
    main()
