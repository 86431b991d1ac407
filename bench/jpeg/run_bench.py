#!/usr/bin/python3
"""JPEG codec benchmark, side by side with dcmtk (dcmdjpeg, dcmcjpeg) and gdcm (gdcmconv) on the
same frames: a 2048x2048 12-bit frame and 512x512 8-bit gray and colour frames.

Usage (from anywhere, Debian's python):  /usr/bin/python3 bench/jpeg/run_bench.py [--runs N]

What each side includes, so that the ratios compare like with like:
- The peer tools start, read a DICOM file, decode (or code) its frames and write a DICOM file.
  Their codec time per frame is estimated as the tool's median wall time on the compressed file
  minus its median wall time on the uncompressed file of the same frames (start-up, parsing,
  copying and writing, no codec; dcmconv stands in for dcmcjpeg), divided by the number of
  frames. The raw times are printed as well.
- The module's codec is timed in-process by bench/jpeg/jpeg_driver: the median of many calls
  after a warm-up, on the first frame's JPEG stream (decode) or native samples (encode).
Ratios below 1 mean the module is faster.
"""
import argparse
import os
import statistics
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


def wall(command, cwd, runs):
    """Median wall time in ms, or None when the command fails."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
        if done.returncode != 0:
            return None
    return statistics.median(times) * 1000


def wrote_compressed(path):
    """Whether a peer's coding really wrote compressed pixel data."""
    try:
        return pydicom.dcmread(path).file_meta.TransferSyntaxUID.is_compressed
    except Exception:  # no file, or not DICOM
        return False


def decoded_like(path, pixels, lossless):
    """Whether a peer's decoding wrote the picture: gdcmconv reports some failures only on its
    error output and writes a file anyway."""
    try:
        ds = pydicom.dcmread(path)
        if ds.file_meta.TransferSyntaxUID.is_compressed:
            return False
        first = np.asarray(ds.pixel_array).reshape((-1,) + pixels.shape)[0].astype(int)
    except Exception:  # no file, not DICOM, or pixel data of another size
        return False
    difference = np.abs(first - pixels.astype(int))
    top = int(pixels.max()) or 1
    return difference.max() == 0 if lossless else difference.mean() <= 0.01 * top


def driver(binary, args, cwd):
    out = subprocess.run([binary] + args, cwd=cwd, check=True, capture_output=True, text=True)
    return float(out.stdout.split()[0])


def frames_helper(*args, cwd):
    subprocess.run([sys.executable, FRAMES] + list(args), cwd=cwd, check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--runs', type=int, default=7, help='runs of every peer command')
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
        ('8-bit 512x512 gray baseline', 512, 512, 8, 1, 8, 64, ['+eb', '+q', '90'],
         ['--jpeg', '--lossy', '-q', '90']),
        ('8-bit 512x512 gray lossless SV1', 512, 512, 8, 1, 8, 64, ['+e1'], ['--jpeg']),
        ('8-bit 512x512 RGB baseline', 512, 512, 8, 3, 24, 64, ['+eb', '+q', '90'],
         ['--jpeg', '--lossy', '-q', '90']),
    ]
    print('JPEG codec benchmark, ms per frame. Peers: median of %d runs of the tool on a file of'
          ' N frames, minus the same tool on the uncompressed file, divided by N. Ours: median'
          ' in-process call.' % options.runs)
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

            def net(command_coded, command_plain, wrote):
                """Codec time per frame, or None when the peer cannot do it."""
                if os.path.exists(out):
                    os.remove(out)
                coded = wall(command_coded, work, options.runs)
                if coded is None or not wrote():
                    raw_rows.append((name, command_coded[0], None, None, frames))
                    return None
                plain = wall(command_plain, work, options.runs)
                raw_rows.append((name, command_coded[0], coded, plain, frames))
                return max(coded - plain, 0.0) / frames

            # Decoding the same dcmtk-coded frames.
            ours = driver(binary, ['decode', 'stream.jpg', str(width), str(height), str(bpp),
                                   '20'], work)
            picture = pixels.reshape((height, width) if components == 1 else pixels.shape)
            decoded = lambda: decoded_like(out, picture, lossless)
            dcmtk_net = net(['dcmdjpeg', 'dcmtk.dcm', 'out.dcm'],
                            ['dcmdjpeg', 'native.dcm', 'out.dcm'], decoded)
            gdcm_net = net(['gdcmconv', '--raw', 'dcmtk.dcm', 'out.dcm'],
                           ['gdcmconv', '--raw', 'native.dcm', 'out.dcm'], decoded)
            decode_rows.append((name, ours, dcmtk_net, gdcm_net))

            # Coding the same native frames; lossy at quality 90 of 100 on both sides.
            quality = '0' if lossless else '27'  # factor 27 is quality 90 of 100
            coded_bpp = '12' if 'extended' in name else str(bpp)
            ours_encode = driver(binary, ['encode', 'frame.raw', str(width), str(height),
                                          coded_bpp, quality, '10'], work)
            compressed = lambda: wrote_compressed(out)
            dcmtk_encode = net(['dcmcjpeg'] + dcmtk + ['native.dcm', 'out.dcm'],
                               ['dcmconv', 'native.dcm', 'out.dcm'], compressed)
            gdcm_encode = net(['gdcmconv'] + gdcm + ['native.dcm', 'out.dcm'],
                              ['gdcmconv', 'native.dcm', 'out.dcm'], compressed)
            encode_rows.append((name, ours_encode, dcmtk_encode, gdcm_encode))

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
