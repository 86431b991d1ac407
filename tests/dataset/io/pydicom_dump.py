"""pydicom's reading of files in the line format of tree_dump.h.

Usage: pydicom_dump.py ENCODING:FILE...
ENCODING: part10, raw-el (explicit VR little endian), raw-eb (big endian), raw-deflated.
Prints "== FILE" before each file's lines, or "== FILE error: ..." when pydicom fails.
The meta group is left out (the writer makes it); element 0 of every group too (group
lengths are written on request and never kept). Explicit VR only: implicit VR gives VRs from
a dictionary, which differ between readers.
"""
import sys
import warnings
import zlib

import pydicom
from pydicom import filereader
from pydicom import filewriter
from pydicom.dataelem import RawDataElement
from pydicom.filebase import DicomBytesIO

warnings.filterwarnings("ignore")

UNITS = {'US': 2, 'SS': 2, 'OW': 2, 'AT': 2, 'UL': 4, 'SL': 4, 'FL': 4, 'OF': 4, 'OL': 4,
         'FD': 8, 'OD': 8, 'SV': 8, 'UV': 8, 'OV': 8}


def native(value, vr, little):
    """Value bytes in native (little endian) order, whole units swapped as the library does."""
    unit = UNITS.get(vr, 1)
    if little or unit == 1:
        return value
    out = bytearray(value)
    for start in range(0, len(out) - unit + 1, unit):
        out[start:start + unit] = out[start:start + unit][::-1]
    return bytes(out)


def encoded(element, little):
    """The value bytes of an element pydicom has already converted, encoded again."""
    fp = DicomBytesIO()
    fp.is_little_endian = little
    fp.is_implicit_VR = False
    filewriter.write_data_element(fp, element)
    data = fp.getvalue()
    return data[12:] if data[4:6].decode() not in SHORT else data[8:]


SHORT = {'AE', 'AS', 'AT', 'CS', 'DA', 'DS', 'DT', 'FL', 'FD', 'IS', 'LO', 'LT', 'PN', 'SH', 'SL',
         'SS', 'ST', 'TM', 'UI', 'UL', 'US'}


def fragments(value, little, vr, level, lines):
    """Items of encapsulated data kept as one raw value by pydicom."""
    order = 'little' if little else 'big'
    at = 0
    while at + 8 <= len(value):
        tag = (int.from_bytes(value[at:at + 2], order) << 16) | int.from_bytes(value[at + 2:at + 4], order)
        length = int.from_bytes(value[at + 4:at + 8], order)
        at += 8
        if tag == 0xFFFEE0DD:
            break
        data = value[at:at + length]
        lines.append(f"{level} FFFE,E000 {vr} {len(data)} {native(data, vr, little).hex()}")
        at += length


def walk(ds, level, little, lines):
    for tag in sorted(ds._dict.keys()):
        raw = ds._dict[tag]
        if tag.element == 0 or (level == 0 and tag.group == 2):
            continue
        name = f"{level} {tag.group:04X},{tag.element:04X}"
        vr = str(getattr(raw.VR, 'value', raw.VR))
        if vr == 'SQ':
            lines.append(f"{name} SQ children")
            element = ds[tag]
            for item in element.value:
                lines.append(f"{level + 1} FFFE,E000 OB children")
                walk(item, level + 2, little, lines)
            continue
        value = (raw.value or b'') if isinstance(raw, RawDataElement) else encoded(raw, little)
        if isinstance(raw, RawDataElement) and raw.length == 0xFFFFFFFF:
            lines.append(f"{name} {vr} children")
            fragments(value, little, vr, level + 1, lines)
            continue
        lines.append(f"{name} {vr} {len(value)} {native(value, vr, little).hex()}")


def read(path, encoding):
    if encoding == 'part10':
        ds = pydicom.dcmread(path)
        little = ds.is_little_endian
        return ds, little
    little = encoding != 'raw-eb'
    with open(path, 'rb') as fp:
        data = fp.read()
    if encoding == 'raw-deflated':
        data = zlib.decompress(data, -zlib.MAX_WBITS)
    return filereader.read_dataset(DicomBytesIO(data), False, little), little


def main():
    for argument in sys.argv[1:]:
        encoding, path = argument.split(':', 1)
        try:
            ds, little = read(path, encoding)
            lines = []
            walk(ds, 0, little, lines)
            print(f"== {path}")
            print("\n".join(lines))
        except Exception as error:  # reported to the test, which fails on it
            print(f"== {path} error: {error}")


if __name__ == '__main__':
    main()
