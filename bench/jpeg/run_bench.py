#!/usr/bin/python3
"""JPEG codec benchmark, side by side with dcmtk (dcmdjpeg, dcmcjpeg) and gdcm (gdcmconv) on the
same frames: a 2048x2048 12-bit frame and 512x512 8-bit gray and colour frames.

Usage (from anywhere, Debian's python):  /usr/bin/python3 bench/jpeg/run_bench.py [--runs N]

What each side includes, so that the ratios compare like with like:
- The peer tools start, read a DICOM file, decode (or code) its frames and write a DICOM file.
  Their codec time per frame is estimated as the tool's wall time on the compressed file minus
  its wall time on the uncompressed file of the same frames (start-up, parsing,
  copying and writing, no codec; dcmconv stands in for dcmcjpeg), divided by the number of
  frames. The raw times are printed as well.
- The module's codec is timed in-process by bench/jpeg/jpeg_driver: many calls after a warm-up,
  on the first frame's JPEG stream (decode) or native samples (encode).
- Every time is the fastest of several rounds, the one least disturbed by other load on the
  machine; each round runs every side once, so all of them see the same load.
Ratios below 1 mean the module is faster.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
import pydicom

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
FRAMES = os.path.join(ROOT, 'tests', 'jpeg', 'dicom_frames.py')


def build(build_dir):
    subprocess.run(['cmake', '-S', ROOT, '-B', build_dir, '-G', 'Ninja', '-DVTDIC_BUILD_BENCH=ON',
                    '-DVTDIC_BUILD_TESTS=OFF'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build_dir, '-j4', '--target', 'jpeg_driver'], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, 'out', 'jpeg_driver')


def frame(width, height, bits, components, seed):
    """Smooth structures, edges and noise: compresses like a medical image, not like a ramp."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width] / max(width, height)
    top = (1 << bits) - 1
    planes = []
    for c in range(components):
        body = ((x - 0.5) ** 2 + (y - 0.5) ** 2 < 0.16 + 0.02 * c).astype(float)
        pattern = 0.3 + 0.25 * body + 0.15 * np.sin(40 * x + c) * np.cos(25 * y) * body
        noise = rng.normal(0, 0.01, (height, width))
        planes.append(np.clip((pattern + noise) * top, 0, top))
    return np.stack(planes, -1).astype(np.uint16 if bits > 8 else np.uint8)


def timed(command, cwd):
    """Wall time of one run in ms, or None when the command fails."""
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = (time.perf_counter() - start) * 1000
    return elapsed if done.returncode == 0 else None


def fastest(runs, measures):
    """Runs every measure once per round, the rounds one after the other, so that all sides see
    the same load on the machine; the fastest time of each (None if it ever failed)."""
    best = dict.fromkeys(measures)
    failed = set()
    for _ in range(runs):
        for key, measure in measures.items():
            if key in failed:
                continue
            elapsed = measure()
            if elapsed is None:
                failed.add(key)
                best[key] = None
            else:
                best[key] = elapsed if best[key] is None else min(best[key], elapsed)
    return best


def wrote_compressed(path):
    """Whether a peer's coding really wrote compressed pixel data."""
    try:
        return pydicom.dcmread(path).file_meta.TransferSyntaxUID.is_compressed
    except Exception:  # no file, or not DICOM
        return False


def decoded_like(path, pixels, lossless):
    """Whether a peer's decoding wrote the picture: exactly for lossless coding, else closely
    correlated (dcmcjpeg maps the value range for lossy coding). gdcmconv reports some failures
    only on its error output and writes a file anyway."""
    try:
        ds = pydicom.dcmread(path)
        if ds.file_meta.TransferSyntaxUID.is_compressed:
            return False
        first = np.asarray(ds.pixel_array).reshape((-1,) + pixels.shape)[0].astype(int)
    except Exception:  # no file, not DICOM, or pixel data of another size
        return False
    if lossless:
        return np.array_equal(first, pixels.astype(int))
    correlation = np.corrcoef(first.ravel(), pixels.astype(int).ravel())[0, 1]
    return bool(correlation > 0.95)  # False for nan: a constant picture


def driver(binary, args, cwd):
    """The fastest in-process call, in ms."""
    out = subprocess.run([binary] + args, cwd=cwd, check=True, capture_output=True, text=True)
    return float(out.stdout.split()[1])


def frames_helper(*args, cwd):
    subprocess.run([sys.executable, FRAMES] + list(args), cwd=cwd, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=7, help='rounds of every measurement')
    parser.add_argument('--build', default=os.path.join(ROOT, 'build', 'bench'))
    options = parser.parse_args()
    binary = build(options.build)

    # name, width, height, bits, components, bits per pixel, frames per file, dcmcjpeg options,
    # gdcmconv options. The small frames go into files of many frames, so that the peers' codec
    # time stands out from their start-up; every frame of a file is the same picture.
    cases = [
        ('12-bit 2048x2048 lossless SV1', 2048, 2048, 12, 1, 16, 2, ['+e1'], ['--jpeg']),
        ('12-bit 2048x2048 extended', 2048, 2048, 12, 1, 12, 2, ['+ee', '+q', '90'],
         ['--jpeg', '--lossy', '-q', '90']),
        ('8-bit 512x512 gray baseline', 512, 512, 8, 1, 8, 128, ['+eb', '+q', '90'],
         ['--jpeg', '--lossy', '-q', '90']),
        ('8-bit 512x512 gray lossless SV1', 512, 512, 8, 1, 8, 128, ['+e1'], ['--jpeg']),
        ('8-bit 512x512 RGB baseline', 512, 512, 8, 3, 24, 128, ['+eb', '+q', '90'],
         ['--jpeg', '--lossy', '-q', '90']),
    ]
    print('JPEG codec benchmark, ms per frame, fastest of %d interleaved rounds. Peers: the tool'
          ' on a file of N frames, minus the same on the uncompressed file, divided by N. Ours:'
          ' one in-process call.' % options.runs)
    decode_rows, encode_rows, raw_rows = [], [], []
    with tempfile.TemporaryDirectory() as work:
        for name, width, height, bits, components, bpp, frames, dcmtk, gdcm in cases:
            pixels = frame(width, height, bits, components, seed=bits)
            raw = os.path.join(work, 'native.raw')
            one = pixels.astype('<u2' if bits > 8 else 'u1').tobytes()
            open(raw, 'wb').write(one * frames)
            open(os.path.join(work, 'frame.raw'), 'wb').write(one)
            frames_helper('native', raw, str(height), str(width), str(components),
                          '16' if bits > 8 else '8', str(bits), 'native.dcm', cwd=work)
            subprocess.run(['dcmcjpeg'] + dcmtk + ['native.dcm', 'dcmtk.dcm'], cwd=work,
                           check=True)
            frames_helper('frame', 'dcmtk.dcm', 'stream.jpg', cwd=work)

            out = os.path.join(work, 'out.dcm')
            lossless = 'lossless' in name
            picture = pixels.reshape((height, width) if components == 1 else pixels.shape)

            def compare(ours_args, peers, works):
                """ours_args: driver arguments; peers: tool -> (command on the coded file,
                command on the uncompressed file); works: whether a tool's output is right.
                Returns ours and each peer's codec time per frame (None: the peer cannot)."""
                measures = {'ours': lambda: driver(binary, ours_args, work)}
                for tool, (coded, plain) in peers.items():
                    if os.path.exists(out):
                        os.remove(out)
                    if timed(coded, work) is None or not works():
                        raw_rows.append((name, tool, None, None, frames))
                        continue
                    measures[tool] = lambda command=coded: timed(command, work)
                    measures[tool + ' plain'] = lambda command=plain: timed(command, work)
                best = fastest(options.runs, measures)
                result = [best['ours']]
                for tool in peers:
                    if tool not in measures or best[tool] is None or best[tool + ' plain'] is None:
                        result.append(None)
                        continue
                    raw_rows.append((name, tool, best[tool], best[tool + ' plain'], frames))
                    result.append(max(best[tool] - best[tool + ' plain'], 0.0) / frames)
                return result

            # Decoding the same dcmtk-coded frames.
            decode_rows.append([name] + compare(
                ['decode', 'stream.jpg', str(width), str(height), str(bpp), '5'],
                {'dcmdjpeg': (['dcmdjpeg', 'dcmtk.dcm', 'out.dcm'],
                              ['dcmdjpeg', 'native.dcm', 'out.dcm']),
                 'gdcmconv': (['gdcmconv', '--raw', 'dcmtk.dcm', 'out.dcm'],
                              ['gdcmconv', '--raw', 'native.dcm', 'out.dcm'])},
                lambda: decoded_like(out, picture, lossless)))

            # Coding the same native frames; lossy at quality 90 of 100 on every side.
            quality = '0' if lossless else '27'  # factor 27 is quality 90 of 100
            coded_bpp = '12' if 'extended' in name else str(bpp)
            encode_rows.append([name] + compare(
                ['encode', 'frame.raw', str(width), str(height), coded_bpp, quality, '3'],
                {'dcmcjpeg': (['dcmcjpeg'] + dcmtk + ['native.dcm', 'out.dcm'],
                              ['dcmconv', 'native.dcm', 'out.dcm']),
                 'gdcmconv': (['gdcmconv'] + gdcm + ['native.dcm', 'out.dcm'],
                              ['gdcmconv', 'native.dcm', 'out.dcm'])},
                lambda: wrote_compressed(out)))

    def table(title, peers, rows):
        print()
        print('%-33s %9s %9s %9s %11s %11s' % ((title, 'ours') + peers +
                                              ('ours/' + peers[0], 'ours/' + peers[1])))
        for row_name, ours, first, second in rows:
            time_of = lambda peer: '%9s' % 'fails' if peer is None else '%9.2f' % peer
            ratio = lambda peer: '%11s' % 'n/a' if not peer else '%11.3f' % (ours / peer)
            print('%-33s %9.2f %s %s %s %s' % (row_name, ours, time_of(first), time_of(second),
                                               ratio(first), ratio(second)))

    table('decode', ('dcmdjpeg', 'gdcmconv'), decode_rows)
    table('encode', ('dcmcjpeg', 'gdcmconv'), encode_rows)
    print()
    print('Raw peer wall times (ms per file: coded, uncompressed baseline, frames per file):')
    for row_name, tool, coded, plain, frames in raw_rows:
        if coded is None:
            print('  %-33s %-9s     fails (exit status or output)' % (row_name, tool))
        else:
            print('  %-33s %-9s %9.1f %9.1f %4d' % (row_name, tool, coded, plain, frames))
    print()
    print('Goals: baseline 8-bit decode at most 0.5 of dcmdjpeg; lossless decode no slower than '
          'dcmdjpeg (ratio at most 1).')


if __name__ == '__main__':
    main()
