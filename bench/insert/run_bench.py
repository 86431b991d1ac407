"""Side-by-side timing of coding bitmaps into multi-frame files.

From the native series of the decoding benchmark (FRAMES 512x512 frames of 12-bit values),
times, best of RUNS, our insertion of every frame read as a bitmap (bench_insert: load, GetImage
and InsertImage of each frame, save) into RLE, JPEG lossless SV1 and JPEG 2000 lossless, beside
the peers coding the same native file: dcmcrle and gdcmconv --rle, dcmcjpeg +e1, gdcmconv --j2k.
Checks that each of our files decodes in the peer to the series, and prints our time as a
fraction of each peer's, with the peak memory of our runs at FRAMES and FRAMES / 4.

usage: /usr/bin/python3 run_bench.py BENCH_INSERT WORK_DIR [FRAMES] [RUNS]
"""
import json
import subprocess
import sys
from pathlib import Path

import numpy as np
import pydicom

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "decode"))
from run_bench import best_of, series, write_native  # noqa: E402  the same inputs


def ours(driver, source, code, out, runs):
    done = subprocess.run([driver, str(source), str(code), str(out), str(runs)], check=True,
                          capture_output=True)
    return json.loads(done.stdout)["seconds"]


def peak_kib(driver, source, code, out):
    done = subprocess.run(["/usr/bin/time", "-f", "%M", driver, str(source), str(code), str(out),
                           "1"], check=True, capture_output=True, text=True)
    return int(done.stderr.strip().splitlines()[-1])


def main():
    driver, work = sys.argv[1], Path(sys.argv[2])
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    work.mkdir(parents=True, exist_ok=True)
    pixels = series(frames, 16)
    native, small = work / "gray16.dcm", work / "gray16-quarter.dcm"
    write_native(native, pixels, 1)
    write_native(small, pixels[: max(frames // 4, 1)], 1)
    targets = [
        ("RLE", 1, [["dcmcrle", native, work / "peer-rle.dcm"],
                    ["gdcmconv", "--rle", native, work / "peer-grle.dcm"]], None),
        ("JPEG lossless SV1", 2, [["dcmcjpeg", "+e1", native, work / "peer-jll.dcm"]],
         "dcmdjpeg"),
        ("JPEG 2000 lossless", 6, [["gdcmconv", "--j2k", native, work / "peer-j2k.dcm"]],
         "gdcmconv"),
    ]
    print(f"{'target':20} {'ours s':>8} {'peer':>10} {'peer s':>8} {'ratio':>6} "
          f"{'peak MiB':>9} {'quarter':>8}")
    for name, code, peers, decoder in targets:
        out = work / f"ours-{code}.dcm"
        took = ours(driver, native, code, out, runs)
        check = out
        if decoder:
            check = work / f"ours-{code}-native.dcm"
            command = [decoder, "--raw"] if decoder == "gdcmconv" else [decoder]
            subprocess.run(command + [str(out), str(check)], check=True, capture_output=True)
        decoded = pydicom.dcmread(check).pixel_array.reshape(pixels.shape)
        if not np.array_equal(decoded, pixels):
            sys.exit(f"{name}: our file does not decode to the series")
        peak = peak_kib(driver, native, code, out) / 1024
        quarter = peak_kib(driver, small, code, work / "quarter.dcm") / 1024
        for peer in peers:
            peer_time = best_of(runs, [str(a) for a in peer])
            label = peer[0] if peer[0] != "gdcmconv" else "gdcmconv"
            print(f"{name:20} {took:8.3f} {label:>10} {peer_time:8.3f} {took / peer_time:6.2f} "
                  f"{peak:9.1f} {quarter:8.1f}")


if __name__ == "__main__":
    main()
