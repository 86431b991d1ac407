#!/usr/bin/python3
"""Writes the seed streams of the JPEG fuzz harnesses into corpus/<harness>/: small images coded
by the peer tools (libjpeg-tools' `jpeg`, dcmtk's `dcmcjpeg`, `pvrg-jpeg`), covering predictors,
bit depths, component counts, restart intervals, subsampling, progressive and arithmetic coding.
Run with Debian's /usr/bin/python3 from anywhere; needs those tools and pydicom."""
import os
import subprocess
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
FRAMES = os.path.join(HERE, '..', '..', 'tests', 'jpeg', 'dicom_frames.py')
WIDTH, HEIGHT = 16, 12


def image(bits, components, seed):
    rng = np.random.default_rng(seed)
    top = (1 << bits) - 1
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    planes = [(x * (c + 2) * top // (2 * WIDTH) + y * top // (3 * HEIGHT)
               + rng.integers(0, max(2, top // 16), (HEIGHT, WIDTH))) % (top + 1)
              for c in range(components)]
    return np.stack(planes, -1)


def pnm(path, pixels, bits):
    kind = b'P6' if pixels.shape[2] == 3 else b'P5'
    data = pixels.astype('>u2' if bits > 8 else 'u1').tobytes()
    open(path, 'wb').write(kind + b'\n%d %d\n%d\n' % (WIDTH, HEIGHT, (1 << bits) - 1) + data)


def dicom(path, pixels, bits, work):
    raw = os.path.join(work, 'frame.raw')
    open(raw, 'wb').write(pixels.astype('<u2' if bits > 8 else 'u1').tobytes())
    subprocess.run([sys.executable, FRAMES, 'native', raw, str(HEIGHT), str(WIDTH),
                    str(pixels.shape[2]), '16' if bits > 8 else '8', str(bits), path], check=True)


def run(command, work):
    subprocess.run(command, cwd=work, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def main():
    seeds = {'lossless': [], '12bit': [], 'baseline': []}
    with tempfile.TemporaryDirectory() as work:
        def path(name):
            return os.path.join(work, name)
        for bits, components in ((2, 1), (8, 1), (12, 1), (16, 1), (8, 3)):
            pnm(path('in.pnm'), image(bits, components, bits), bits)
            name = 'jpeg_p_%dbit_%dc' % (bits, components)
            run(['jpeg', '-p', '-c', 'in.pnm', name], work)
            seeds['lossless'].append(name)
        run(['jpeg', '-p', '-c', '-z', str(WIDTH), 'in.pnm', 'jpeg_p_restart_rgb'], work)
        seeds['lossless'].append('jpeg_p_restart_rgb')
        for c in range(4):
            open(path('c%d.raw' % c), 'wb').write(image(8, 1, 40 + c).astype('u1').tobytes())
        run(['pvrg-jpeg', '-iw', str(WIDTH), '-ih', str(HEIGHT), '-k', '1', '-n', '-s',
             'pvrg_noninterleaved_4c'] + ['c%d.raw' % c for c in range(4)], work)
        seeds['lossless'].append('pvrg_noninterleaved_4c')

        gray12 = image(12, 1, 12)
        dicom(path('gray12.dcm'), gray12, 12, work)
        for sv in range(1, 8):
            name = 'dcmtk_sv%d_12bit' % sv
            run(['dcmcjpeg', '+el', '+sv', str(sv), 'gray12.dcm', 'coded.dcm'], work)
            run([sys.executable, FRAMES, 'frame', 'coded.dcm', name], work)
            seeds['lossless'].append(name)
        run(['dcmcjpeg', '+ee', 'gray12.dcm', 'coded.dcm'], work)
        run([sys.executable, FRAMES, 'frame', 'coded.dcm', 'dcmtk_extended_12bit'], work)
        pnm(path('in.pnm'), gray12, 12)
        run(['jpeg', '-q', '90', 'in.pnm', 'jpeg_q90_12bit'], work)
        run(['jpeg', '-q', '50', '-z', '1', 'in.pnm', 'jpeg_q50_restart_12bit'], work)
        seeds['12bit'] += ['dcmtk_extended_12bit', 'jpeg_q90_12bit', 'jpeg_q50_restart_12bit']
        dicom(path('colour12.dcm'), image(12, 3, 13), 12, work)
        for source, options, name in (
                ('gray12.dcm', ['+ep'], 'dcmtk_progressive_12bit'),
                ('gray12.dcm', ['+es'], 'dcmtk_spectral_12bit'),
                ('colour12.dcm', ['+ep', '+s4'], 'dcmtk_progressive_ycc_12bit'),
                ('colour12.dcm', ['+ee', '+cr'], 'dcmtk_extended_rgb_12bit'),
                ('colour12.dcm', ['+ee', '+s2'], 'dcmtk_extended_422_12bit'),
                ('colour12.dcm', ['+ee', '+n1'], 'dcmtk_extended_411_12bit')):
            run(['dcmcjpeg'] + options + [source, 'coded.dcm'], work)
            run([sys.executable, FRAMES, 'frame', 'coded.dcm', name], work)
            seeds['12bit'].append(name)

        for components in (1, 3):
            dicom(path('in8.dcm'), image(8, components, 8), 8, work)
            for option, kind in (('+eb', 'baseline'), ('+ep', 'progressive')):
                name = 'dcmtk_%s_%dc' % (kind, components)
                run(['dcmcjpeg', option, 'in8.dcm', 'coded.dcm'], work)
                run([sys.executable, FRAMES, 'frame', 'coded.dcm', name], work)
                seeds['baseline'].append(name)
        pnm(path('in.pnm'), image(8, 3, 9), 8)
        run(['jpeg', '-q', '80', '-bl', '-s', '1x1,2x2,2x2', '-z', '1', 'in.pnm',
             'jpeg_420_restart'], work)
        run(['jpeg', '-q', '80', '-a', 'in.pnm', 'jpeg_arithmetic'], work)
        seeds['baseline'] += ['jpeg_420_restart', 'jpeg_arithmetic']

        for harness, names in seeds.items():
            folder = os.path.join(HERE, 'corpus', 'jpeg_' + harness)
            os.makedirs(folder, exist_ok=True)
            for name in names:
                with open(path(name), 'rb') as source, open(os.path.join(folder, name), 'wb') as out:
                    out.write(source.read())


if __name__ == '__main__':
    main()
