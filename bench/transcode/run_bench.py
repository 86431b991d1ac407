"""Side-by-side timing of transfer syntax changes: `vtdic convert -t ...` beside the peers'
programs on the same files, whole programs both, best of RUNS.

The inputs are those of the decoding benchmark (bench/decode/run_bench.py makes them the same
way): FRAMES 512x512 frames of 12-bit values in 16 bits, native, and the same coded JPEG
lossless SV1 by dcmcjpeg +e1. Timed:
  - native to RLE: ours beside dcmcrle and gdcmconv -R,
  - native to JPEG lossless SV1: ours beside dcmcjpeg +e1,
  - native to JPEG 2000 lossless: ours beside gdcmconv --j2k,
  - JPEG lossless to JPEG 2000 lossless (decoding and coding every frame): ours beside
    gdcmconv --j2k.
Each of our outputs is decoded by a peer (dcmdrle, dcmdjpeg, gdcmconv --raw) and compared with
the native frames. Peak memory (maximum resident set, GNU time) of ours is measured on the
whole series and on a quarter of it: the two stay alike, since one frame is in memory at a time.
Prints our time as a fraction of each peer's.

usage: /usr/bin/python3 run_bench.py VTDIC WORK_DIR [FRAMES] [RUNS]
"""
import subprocess
import sys
from pathlib import Path

import numpy as np
import pydicom

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "decode"))
from run_bench import best_of, series, write_native  # noqa: E402  the decoding inputs


def peak_kib(command):
    process = subprocess.run(["/usr/bin/time", "-f", "%M"] + [str(a) for a in command],
                             check=True, capture_output=True)
    return int(process.stderr.decode().strip().splitlines()[-1])


def same_frames(coded, native, peer, work):
    decoded = work / "peer-decoded.dcm"
    command = [peer, "--raw"] if peer == "gdcmconv" else [peer]
    subprocess.run(command + [str(coded), str(decoded)], check=True, capture_output=True)
    return np.array_equal(pydicom.dcmread(decoded).pixel_array,
                          pydicom.dcmread(native).pixel_array)


def main():
    vtdic, work = sys.argv[1], Path(sys.argv[2])
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    work.mkdir(parents=True, exist_ok=True)
    gray, quarter = work / "gray16.dcm", work / "gray16-quarter.dcm"
    pixels = series(frames, 16)
    write_native(gray, pixels, 1)
    write_native(quarter, pixels[: max(frames // 4, 1)], 1)
    jpegll = work / "jpegll.dcm"
    subprocess.run(["dcmcjpeg", "+e1", str(gray), str(jpegll)], check=True, capture_output=True)

    cases = [  # name, input, our target, the peer that decodes ours, the peers (before IN OUT)
        ("native -> RLE", gray, "rle", "dcmdrle",
          [["dcmcrle"], ["gdcmconv", "-R"]]),
        ("native -> JPEG lossless", gray, "jpeg-lossless", "dcmdjpeg", [["dcmcjpeg", "+e1"]]),
        ("native -> J2K lossless", gray, "j2k-lossless", "gdcmconv", [["gdcmconv", "--j2k"]]),
        ("JPEG lossless -> J2K", jpegll, "j2k-lossless", "gdcmconv", [["gdcmconv", "--j2k"]]),
    ]
    print(f"{frames} frames of 512x512, 12 bits stored in 16; best of {runs}")
    print(f"{'change':24} {'ours s':>8} {'peer':>12} {'peer s':>8} {'ratio':>6}  exact")
    for name, source, target, checker, peers in cases:
        out = work / f"ours-{target}.dcm"
        ours = best_of(runs, [vtdic, "convert", "-t", target, str(source), str(out)])
        exact = same_frames(out, gray, checker, work)
        for peer in peers:
            theirs = best_of(runs, peer + [str(source), str(work / "peer.dcm")])
            print(f"{name:24} {ours:8.3f} {' '.join(peer):>12} {theirs:8.3f} {ours / theirs:6.2f}"
                  f"  {exact}")
    whole = peak_kib([vtdic, "convert", "-t", "j2k-lossless", jpegll, work / "peak.dcm"])
    subprocess.run([vtdic, "convert", "-t", "jpeg-lossless", str(quarter),
                    str(work / "quarter-jpegll.dcm")], check=True, capture_output=True)
    part = peak_kib([vtdic, "convert", "-t", "j2k-lossless", work / "quarter-jpegll.dcm",
                     work / "peak.dcm"])
    print(f"peak memory of JPEG lossless -> J2K: {whole / 1024:.1f} MiB for {frames} frames, "
          f"{part / 1024:.1f} MiB for {max(frames // 4, 1)}")


if __name__ == "__main__":
    main()
