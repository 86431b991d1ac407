#!/usr/bin/python3
"""What the peers make of RLE files, for the RLE codec tests. Run with Debian's /usr/bin/python3.

  pixels <in.dcm> <out.raw>
      pydicom's decoding of every frame: samples interleaved, little-endian, frames in order.
  native <in.dcm> <out.raw>
      the Pixel Data bytes of a native file (what dcmdrle writes); prints its Planar
      Configuration (0 when absent).
  check <in.dcm>
      checks every RLE frame of the file against the coding rules for RLE segments: segment count
      samples x bytes per sample, first offset 64, unused offsets 0, segments of even length
      (odd data padded with one 0x00), every row coded on its own, repeats of three or more as
      replicate runs, pairs inside literals only between literal bytes, no run split where one
      control byte would do, and the decoded bytes filling each plane exactly. Prints every
      violation; exit status 1 when there is one.
"""
import struct
import sys

import pydicom
from pydicom.encaps import generate_pixel_data_frame


def pixels(source, out):
    ds = pydicom.dcmread(source)
    with open(out, 'wb') as f:
        f.write(ds.pixel_array.astype(ds.pixel_array.dtype.newbyteorder('<')).tobytes())


def native(source, out):
    ds = pydicom.dcmread(source)
    with open(out, 'wb') as f:
        f.write(ds.PixelData)
    print(int(ds.get('PlanarConfiguration', 0)))


def row_packets(segment, at, end, columns, problems, where):
    """Decodes one row from segment[at:]; returns (position after the row, tokens), tokens being
    (kind, bytes) per packet."""
    tokens = []
    filled = 0
    while filled < columns:
        if at >= end:
            problems.append(f'{where}: segment ends inside the row')
            return at, tokens
        control = segment[at]
        at += 1
        if control == 128:
            problems.append(f'{where}: no-op control byte')
            continue
        if control < 128:
            data = segment[at:at + control + 1]
            at += control + 1
            tokens.append(('literal', bytes(data)))
        else:
            tokens.append(('replicate', bytes([segment[at]]) * (257 - control)))
            at += 1
        filled += len(tokens[-1][1])
    if filled != columns:
        problems.append(f'{where}: a run crosses the end of the row ({filled} of {columns})')
    return at, tokens


def check_row(tokens, problems, where):
    # Byte by byte: the value and whether a literal coded it.
    coded = [(b, kind == 'literal') for kind, data in tokens for b in data]
    for i in range(len(coded) - 2):
        if all(coded[i + k][1] for k in range(3)) and coded[i][0] == coded[i + 1][0] == coded[i + 2][0]:
            problems.append(f'{where}: three equal bytes inside a literal at {i}')
    for i in range(len(coded) - 1):
        if coded[i][1] and coded[i + 1][1] and coded[i][0] == coded[i + 1][0]:
            literal_before = i > 0 and coded[i - 1][1] and coded[i - 1][0] != coded[i][0]
            literal_after = i + 2 < len(coded) and coded[i + 2][1]
            if not (literal_before and literal_after):
                problems.append(f'{where}: pair inside a literal without literals around it at {i}')
    for (kind, data), (next_kind, next_data) in zip(tokens, tokens[1:]):
        if kind == next_kind == 'literal' and len(data) < 128:
            problems.append(f'{where}: literal of {len(data)} split from the next')
        if (kind == next_kind == 'replicate' and len(data) < 128 and data[0] == next_data[0]):
            problems.append(f'{where}: replicate run of {len(data)} split from the next')


def check_frame(frame, rows, columns, segments, problems, name):
    if len(frame) < 64 or len(frame) % 2:
        problems.append(f'{name}: item of {len(frame)} bytes')
        return
    header = struct.unpack('<16I', frame[:64])
    if header[0] != segments:
        problems.append(f'{name}: {header[0]} segments, expected {segments}')
        return
    offsets = list(header[1:1 + segments]) + [len(frame)]
    if offsets[0] != 64:
        problems.append(f'{name}: first offset {offsets[0]}')
    if any(header[1 + segments:]):
        problems.append(f'{name}: unused offsets not zero')
    for s in range(segments):
        begin, end = offsets[s], offsets[s + 1]
        where = f'{name} segment {s}'
        if (end - begin) % 2:
            problems.append(f'{where}: odd length {end - begin}')
        at = begin
        for r in range(rows):
            at, tokens = row_packets(frame, at, end, columns, problems, f'{where} row {r}')
            check_row(tokens, problems, f'{where} row {r}')
        rest = frame[at:end]
        if len(rest) > 1 or (len(rest) == 1 and rest[0] != 0):
            problems.append(f'{where}: {len(rest)} bytes after the plane: {rest[:8].hex()}')
        elif len(rest) == 1 and (at - begin) % 2 == 0:
            problems.append(f'{where}: padding after an even segment')


def check(source):
    ds = pydicom.dcmread(source)
    frames = int(ds.get('NumberOfFrames', 1))
    segments = ds.SamplesPerPixel * ds.BitsAllocated // 8
    problems = []
    for index, frame in enumerate(generate_pixel_data_frame(ds.PixelData, frames)):
        check_frame(frame, ds.Rows, ds.Columns, segments, problems, f'frame {index}')
    for problem in problems[:50]:
        print(problem)
    return 1 if problems else 0


def main(args):
    if args[0] == 'pixels':
        pixels(args[1], args[2])
    elif args[0] == 'native':
        native(args[1], args[2])
    elif args[0] == 'check':
        return check(args[1])
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
