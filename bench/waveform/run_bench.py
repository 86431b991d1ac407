"""Side-by-side timing of storing and reading one waveform group: 12 channels of 1,000,000
signed 16-bit samples (sample k of channel c is (31 k + 1009 c) mod 4096 - 2048).

Times, best of RUNS, each side in its own process the same way:
  - ours: the group built from per-channel samples, stored into a data set and saved; the file
    loaded and the group read back to per-channel samples (bench_waveform);
  - pydicom: the same group built with numpy (interleaved, WaveformData and the channel
    definitions) and saved; the file read and multiplex_array taken.
Each side reads the other's file too, and the samples must agree.

usage: /usr/bin/python3 run_bench.py BENCH_WAVEFORM WORK_DIR [RUNS]
"""
import json
import subprocess
import sys
import time
from pathlib import Path

PYDICOM_STORE = r'''
import sys, time
import numpy as np
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid
out, channels, samples, runs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
best = None
for _ in range(runs):
    start = time.perf_counter()
    k = np.arange(samples, dtype=np.int64)[:, None]
    c = np.arange(channels, dtype=np.int64)[None, :]
    data = ((k * 31 + c * 1009) % 4096 - 2048).astype("<i2")
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.9.1.2"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    item = Dataset()
    item.WaveformOriginality = "ORIGINAL"
    item.NumberOfWaveformChannels = channels
    item.NumberOfWaveformSamples = samples
    item.SamplingFrequency = 500
    definitions = []
    for _ in range(channels):
        definition = Dataset()
        definition.ChannelSourceSequence = Sequence([Dataset()])
        definition.WaveformBitsStored = 16
        definitions.append(definition)
    item.ChannelDefinitionSequence = Sequence(definitions)
    item.WaveformBitsAllocated = 16
    item.WaveformSampleInterpretation = "SS"
    item.WaveformData = data.tobytes()
    ds.WaveformSequence = Sequence([item])
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(out, write_like_original=False)
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
print(best)
'''

PYDICOM_READ = r'''
import sys, time
import numpy as np
import pydicom
from pydicom.waveforms.numpy_handler import multiplex_array
path, runs = sys.argv[1], int(sys.argv[2])
best = None
for _ in range(runs):
    start = time.perf_counter()
    raw = multiplex_array(pydicom.dcmread(path), 0, as_raw=True)
    channels = [np.ascontiguousarray(raw[:, c]) for c in range(raw.shape[1])]
    took = time.perf_counter() - start
    best = took if best is None else min(best, took)
k = np.arange(raw.shape[0], dtype=np.int64)[:, None]
c = np.arange(raw.shape[1], dtype=np.int64)[None, :]
same = bool(np.array_equal(raw, (k * 31 + c * 1009) % 4096 - 2048))
print(best, same)
'''


def python(script, *arguments):
    return subprocess.run(["/usr/bin/python3", "-c", script, *map(str, arguments)],
                          check=True, capture_output=True, text=True).stdout.split()


def ours(bench, *arguments):
    return json.loads(subprocess.run([bench, *map(str, arguments)], check=True,
                                     capture_output=True, text=True).stdout)


def main():
    bench, work = sys.argv[1], Path(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    work.mkdir(parents=True, exist_ok=True)
    channels, samples = 12, 1_000_000
    our_file, their_file = work / "ours.dcm", work / "pydicom.dcm"

    stored = ours(bench, "store", our_file, channels, samples, runs)
    read = ours(bench, "read", our_file, runs)
    their_store = float(python(PYDICOM_STORE, their_file, channels, samples, runs)[0])
    their_read, their_same = python(PYDICOM_READ, their_file, runs)
    _, reads_ours = python(PYDICOM_READ, our_file, 1)
    read_theirs = ours(bench, "read", their_file, 1)
    if (read["checksum"] != stored["checksum"] or read_theirs["checksum"] != stored["checksum"]
            or their_same != "True" or reads_ours != "True"):
        sys.exit("the samples differ between the two sides")

    print(f"{channels} channels x {samples:,} samples, SS, best of {runs}")
    print(f"{'step':<10}{'ours s':>10}{'pydicom s':>12}{'ours/pydicom':>14}")
    for step, mine, theirs in (("store", stored["seconds"], their_store),
                               ("read", read["seconds"], float(their_read))):
        print(f"{step:<10}{mine:>10.3f}{theirs:>12.3f}{mine / theirs:>14.2f}")


if __name__ == "__main__":
    main()
