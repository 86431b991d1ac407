"""Side-by-side timing of the JPEG 2000 module and gdcmconv on the same frames.

Makes a 2048x2048 12-bit and a 512x512 8-bit grayscale frame, stores each as an uncompressed
DICOM file (pydicom) and has gdcmconv compress it losslessly. Then times, best of several runs:
  - our encode (bench_j2k_codec, in process) against `gdcmconv --j2k`,
  - our decode of gdcm's own stream against `gdcmconv --raw`,
  - a plain `gdcmconv` copy of the uncompressed file: gdcmconv's overhead for reading and writing
    DICOM, which our in-process figures do not carry.
Every decode is checked bit for bit against the source frame, and gdcmconv decodes our stream too.
dcmtk is not timed: Debian's dcmtk has no JPEG 2000 codec.

usage: /usr/bin/python3 run_bench.py BENCH_DRIVER WORK_DIR
"""
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate, generate_pixel_data_frame
from pydicom.uid import ExplicitVRLittleEndian, JPEG2000Lossless, generate_uid

RUNS = {2048: 5, 512: 15}


def make_frame(size, bits):
    rng = np.random.default_rng(size)
    y, x = np.mgrid[0:size, 0:size]
    top = (1 << bits) - 1
    wave = top / 2 + top * 0.36 * np.sin(x / (size / 14)) * np.cos(y / (size / 10))
    noise = rng.normal(0, top / 140, (size, size))
    return (wave + noise).clip(0, top).astype(np.uint16 if bits > 8 else np.uint8)


def write_dicom(path, frame, bits, pixel_data=None):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = JPEG2000Lossless if pixel_data else ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.Rows, ds.Columns = frame.shape
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = frame.dtype.itemsize * 8
    ds.BitsStored = bits
    ds.HighBit = bits - 1
    ds.PixelRepresentation = 0
    ds.PixelData = encapsulate([pixel_data]) if pixel_data else frame.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def best_of(runs, command):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def driver(bench, *args):
    out = subprocess.run([bench, *map(str, args)], check=True, capture_output=True, text=True)
    return float(out.stdout.split("min_ms=")[1].split()[0])


def first_fragment(path):
    ds = pydicom.dcmread(path)
    return next(generate_pixel_data_frame(ds.PixelData, 1))


def main():
    bench, work = sys.argv[1], Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    rows = []
    for size, bits in ((2048, 12), (512, 8)):
        runs = RUNS[size]
        name = f"{size}x{size}x{bits}"
        frame = make_frame(size, bits)
        raw, native = work / f"{name}.raw", work / f"{name}.dcm"
        frame.tofile(raw)
        write_dicom(native, frame, bits)

        copy_ms = best_of(runs, ["gdcmconv", native, work / "copy.dcm"])
        gdcm_encode_ms = best_of(runs, ["gdcmconv", "--j2k", native, work / "gdcm_j2k.dcm"])
        gdcm_decode_ms = best_of(runs, ["gdcmconv", "--raw", work / "gdcm_j2k.dcm", work / "gdcm_raw.dcm"])
        gdcm_stream = work / f"{name}_gdcm.j2k"
        gdcm_stream.write_bytes(first_fragment(work / "gdcm_j2k.dcm"))
        # gdcm codes a 12-bit frame stored in 16 bits with 16-bit precision: ask for that.
        gdcm_depth = frame.dtype.itemsize * 8

        ours = work / f"{name}_ours.j2k"
        decoded = work / f"{name}_decoded.raw"
        result = {"frame": name, "copy": copy_ms, "gdcm_encode": gdcm_encode_ms,
                  "gdcm_decode": gdcm_decode_ms}
        for threads, label in ((0, "auto"), (1, "1")):
            result[f"encode_{label}"] = driver(bench, "encode", raw, size, size, 1, bits, ours, runs, threads)
            result[f"decode_{label}"] = driver(bench, "decode", gdcm_stream, size, size, 1, gdcm_depth,
                                               decoded, runs, threads)
            assert decoded.read_bytes() == raw.read_bytes(), "our decode of gdcm's stream differs"
            result[f"decode_ours_{label}"] = driver(bench, "decode", ours, size, size, 1, bits, decoded,
                                                    runs, threads)
            assert decoded.read_bytes() == raw.read_bytes(), "our decode of our stream differs"
        write_dicom(work / "ours_j2k.dcm", frame, bits, ours.read_bytes())
        subprocess.run(["gdcmconv", "--raw", work / "ours_j2k.dcm", work / "ours_raw.dcm"], check=True)
        assert np.array_equal(pydicom.dcmread(work / "ours_raw.dcm").pixel_array, frame), \
            "gdcmconv's decode of our stream differs"
        result["size_ours"] = ours.stat().st_size
        result["size_gdcm"] = gdcm_stream.stat().st_size
        rows.append(result)

    print("times in ms, best of runs; ratio = our time / gdcmconv time (below 1: we are faster)")
    for r in rows:
        print(f"\n{r['frame']}: gdcmconv plain copy (its DICOM read/write overhead) {r['copy']:.1f}")
        print(f"  stream bytes: ours {r['size_ours']}, gdcm {r['size_gdcm']}")
        for op in ("encode", "decode"):
            gdcm = r[f"gdcm_{op}"]
            net = gdcm - r["copy"]
            print(f"  {op}: gdcmconv {gdcm:.1f} (less copy: {net:.1f})")
            for label in ("auto", "1"):
                ours = r[f"{op}_{label}"]
                print(f"    ours, threads {label:4}: {ours:8.1f}  ratio {ours / gdcm:.2f}"
                      f"  (vs gdcmconv less copy {ours / net:.2f})")
        for label in ("auto", "1"):
            print(f"  decode of our own stream, threads {label}: {r[f'decode_ours_{label}']:.1f}")


if __name__ == "__main__":
    main()
