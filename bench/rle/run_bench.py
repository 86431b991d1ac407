"""Side-by-side timing of our RLE codec and the peers on the same frames.

Makes a 512x512 16-bit grayscale frame (a noisy disc of 12-bit values on an empty background, as
a CT slice looks) and a 1024x1024 8-bit RGB frame (flat panels, gradients and a noisy photo-like
quarter), stores each as a native DICOM file (pydicom) and has dcmcrle code it. Then times, best
of several runs:
  - our decoding of dcmcrle's frame and our encoding of the native frame (bench_rle, in process),
  - pydicom's RLE decoding and encoding of the same frames (in process),
  - the whole programs dcmdrle, dcmcrle, `gdcmconv --raw` and `gdcmconv -R` on the files,
  - `dcmconv` copying the native file: the floor of a whole dcmtk program reading and writing
    the file, which our in-process figures do not carry.
Every decoding is checked against the native frame (bench_rle checks ours before timing).

usage: /usr/bin/python3 run_bench.py BENCH_RLE WORK_DIR
"""
import json
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import generate_pixel_data_frame
from pydicom.pixel_data_handlers import rle_handler
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

PROGRAM_RUNS = 7
PYDICOM_RUNS = {'decode': 5, 'encode': 2}


def gray16_frame():
    rng = np.random.default_rng(512)
    y, x = np.mgrid[0:512, 0:512]
    disc = (x - 256) ** 2 + (y - 270) ** 2 < 210 ** 2
    tissue = 1040 + 60 * np.sin(x / 23.0) * np.cos(y / 31.0) + rng.normal(0, 12, (512, 512))
    return np.where(disc, tissue, 0).clip(0, 4095).astype(np.uint16)


def rgb8_frame():
    rng = np.random.default_rng(1024)
    y, x = np.mgrid[0:1024, 0:1024]
    frame = np.zeros((1024, 1024, 3), np.uint8)
    frame[:512, :512] = [(40, 90, 160)]  # a flat panel
    frame[:512, 512:, 0] = (x[:512, 512:] // 4) % 256  # gradients with short runs
    frame[:512, 512:, 1] = (y[:512, 512:] // 2) % 256
    frame[:512, 512:, 2] = 128
    photo = 128 + 60 * np.sin(x[512:] / 40.0)[..., None] * np.cos(y[512:] / 55.0)[..., None]
    frame[512:] = (photo + rng.normal(0, 6, (512, 1024, 3))).clip(0, 255).astype(np.uint8)
    frame[512:, :200] = 250  # a bright margin
    return frame


def write_native(path, frame):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.Rows, ds.Columns = frame.shape[:2]
    ds.SamplesPerPixel = 3 if frame.ndim == 3 else 1
    ds.PhotometricInterpretation = 'RGB' if frame.ndim == 3 else 'MONOCHROME2'
    if frame.ndim == 3:
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = frame.dtype.itemsize * 8
    ds.BitsStored = 12 if frame.dtype == np.uint16 else 8
    ds.HighBit = ds.BitsStored - 1
    ds.PixelRepresentation = 0
    ds.PixelData = frame.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)


def best_of(runs, call):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        call()
        times.append((time.perf_counter() - start) * 1000)
    return min(times)


def program(*command):
    return best_of(PROGRAM_RUNS, lambda: subprocess.run(
        command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))


def ours(bench, work):
    out = subprocess.run([bench, str(work), '--benchmark_format=json',
                          '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true'],
                         check=True, capture_output=True, text=True)
    times = {}
    for entry in json.loads(out.stdout)['benchmarks']:
        if entry.get('aggregate_name') == 'median':
            times[entry['run_name']] = entry['real_time']  # milliseconds
    return times


def main():
    bench, work = sys.argv[1], Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    frames = {'gray16': gray16_frame(), 'rgb8': rgb8_frame()}
    for name, frame in frames.items():
        write_native(work / f'{name}.dcm', frame)
        subprocess.run(['dcmcrle', str(work / f'{name}.dcm'), str(work / f'{name}_rle.dcm')],
                       check=True)
        (work / f'{name}.native').write_bytes(frame.tobytes())
        coded = pydicom.dcmread(work / f'{name}_rle.dcm')
        (work / f'{name}.rle').write_bytes(next(generate_pixel_data_frame(coded.PixelData, 1)))
    our_times = ours(bench, work)

    rows = []
    for name, frame in frames.items():
        native, rle = work / f'{name}.dcm', work / f'{name}_rle.dcm'
        coded = pydicom.dcmread(rle)
        assert np.array_equal(coded.pixel_array, frame), 'pydicom decodes dcmcrle differently'
        py_decode = best_of(PYDICOM_RUNS['decode'], lambda: rle_handler.get_pixeldata(coded))
        py_encode = best_of(PYDICOM_RUNS['encode'], lambda: rle_handler.rle_encode_frame(frame))
        floor = program('dcmconv', str(native), str(work / 'copy.dcm'))
        dcmdrle = program('dcmdrle', str(rle), str(work / 'dcmdrle.dcm'))
        dcmcrle = program('dcmcrle', str(native), str(work / 'dcmcrle.dcm'))
        gdcm_decode = program('gdcmconv', '--raw', str(rle), str(work / 'gdcm_raw.dcm'))
        gdcm_encode = program('gdcmconv', '-R', str(native), str(work / 'gdcm_rle.dcm'))
        for check in ('dcmdrle.dcm', 'gdcm_raw.dcm'):
            assert np.array_equal(pydicom.dcmread(work / check).pixel_array, frame), check
        decode, encode = our_times[f'decode/{name}'], our_times[f'encode/{name}']
        rows.append((name, 'decode', decode, py_decode, dcmdrle, gdcm_decode, floor))
        rows.append((name, 'encode', encode, py_encode, dcmcrle, gdcm_encode, floor))

    print(f'{"frame":8} {"step":7} {"ours":>8} {"pydicom":>9} {"dcmtk":>8} {"gdcmconv":>9} '
          f'{"dcmconv":>8} {"ours/dcmtk":>11} {"ours/(dcmtk-floor)":>19}  (ms; ours and pydicom '
          'in process, the rest whole programs)')
    for name, step, mine, py, dcmtk, gdcm, floor in rows:
        net = dcmtk - floor
        net_ratio = f'{mine / net:19.3f}' if net > 0 else f'{"-":>19}'
        print(f'{name:8} {step:7} {mine:8.2f} {py:9.1f} {dcmtk:8.1f} {gdcm:9.1f} {floor:8.1f} '
              f'{mine / dcmtk:11.3f} {net_ratio}')


if __name__ == '__main__':
    main()
