#!/usr/bin/python3
"""pydicom's reading of a file in the canonical form that vtdic_canon prints for ours.

One line per element in pre-order: "<level> <gggg,eeee> <VR> <payload>".
  sequence:           "<level> <tag> <VR> items=<n>", each item "<level+1> FFFE,E000 item" with its
                      elements at level + 2
  encapsulated pixel: "<level> 7FE0,0010 <VR> fragments=<n>", each fragment
                      "<level+1> FFFE,E000 fragment len=<n> <bytes>"
  value:              "<level> <tag> <VR> len=<n> <text or bytes>"
Text VRs print their bytes between quotes without trailing spaces and NULs, other bytes as
\\xNN; binary values print their bytes in little endian order, as hex up to 32 bytes, else as
their FNV-1a 64-bit hash. Group length elements are left out (the library never keeps them).

The raw bytes and lengths come from pydicom's parse of the file (its element boundaries, its
byte order); pydicom's value conversion is used only to learn the VR of implicit VR elements and
to read sequences.
"""
import sys
import warnings

import pydicom
import pydicom.dataset
from pydicom.dataelem import RawDataElement
from pydicom.filereader import read_dataset

TEXT_VRS = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM",
            "UC", "UI", "UR", "UT"}
UNIT_SIZES = {"US": 2, "SS": 2, "OW": 2, "AT": 2, "UL": 4, "SL": 4, "FL": 4, "OF": 4, "OL": 4,
              "FD": 8, "OD": 8, "SV": 8, "UV": 8, "OV": 8}
HEX_LIMIT = 32
ITEM = 0xFFFEE000
PIXEL_DATA = 0x7FE00010


def _keep_raw(convert):
    """pydicom converts some elements while it reads (the character set, directory offsets):
    keep the raw element on every converted one so its bytes and length stay known."""
    def converted(raw, *args, **kwargs):
        elem = convert(raw, *args, **kwargs)
        elem.canonical_raw = raw
        return elem
    return converted


pydicom.dataset.DataElement_from_raw = _keep_raw(pydicom.dataset.DataElement_from_raw)


def raw_element(ds, tag):
    elem = ds._dict[tag]
    return elem if isinstance(elem, RawDataElement) else getattr(elem, "canonical_raw", None)


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def render_text(data):
    data = data.rstrip(b" \0")
    return '"' + "".join(chr(b) if 0x20 <= b < 0x7F else "\\x%02X" % b for b in data) + '"'


def render_binary(data):
    if len(data) <= HEX_LIMIT:
        return "hex:" + data.hex().upper()
    return "fnv:%016X" % fnv1a64(data)


def little_endian(data, vr):
    unit = UNIT_SIZES.get(vr, 1)
    if unit == 1:
        return data
    whole = len(data) - len(data) % unit
    out = bytearray(data)
    for i in range(0, whole, unit):
        out[i:i + unit] = data[i:i + unit][::-1]
    return bytes(out)


def render_value(vr, data, little, as_bytes=False):
    if not data:
        return f"len={len(data)}"
    if as_bytes:
        return f"len={len(data)} {render_binary(data)}"
    if vr in TEXT_VRS:
        return f"len={len(data)} {render_text(data)}"
    if not little:
        data = little_endian(data, vr)
    return f"len={len(data)} {render_binary(data)}"


def tag_text(tag):
    return f"{tag >> 16:04X},{tag & 0xFFFF:04X}"


def vr_text(vr):
    """The VR as one word: a choice pydicom left open ("OB or OW") reads "OB/OW"."""
    return str(getattr(vr, "value", vr)).replace(" or ", "/")


def fragments(data):
    """The items of encapsulated pixel data, as pydicom hands over its raw bytes."""
    out = []
    pos = 0
    while pos + 8 <= len(data):
        tag = int.from_bytes(data[pos:pos + 2], "little") << 16 | int.from_bytes(
            data[pos + 2:pos + 4], "little")
        length = int.from_bytes(data[pos + 4:pos + 8], "little")
        if tag != ITEM:
            break
        out.append(data[pos + 8:pos + 8 + length])
        pos += 8 + length
    return out


def entries(*datasets):
    """(tag, data set) of the elements of the data sets, in tag order."""
    found = [(tag, ds) for ds in datasets if ds is not None for tag in ds._dict]
    return sorted(found, key=lambda entry: entry[0])


def walk(elements, level, out, little, as_bytes):
    for tag, ds in elements:
        if tag & 0xFFFF == 0:
            continue
        elem = ds[tag]
        raw = raw_element(ds, tag)  # its value is None for an empty value
        vr = vr_text(elem.VR)
        if raw is not None and raw.VR is not None:
            vr = vr_text(raw.VR)
        shown = "--" if as_bytes else vr
        if raw is not None:
            if tag == PIXEL_DATA and raw.length == 0xFFFFFFFF:
                frags = fragments(raw.value)
                out.append(f"{level} {tag_text(tag)} {shown} fragments={len(frags)}")
                for f in frags:
                    out.append(f"{level + 1} FFFE,E000 fragment {render_value('OB', f, True)}")
                continue
        if elem.VR == "SQ":
            out.append(f"{level} {tag_text(tag)} {shown} items={len(elem.value)}")
            for item in elem.value:
                out.append(f"{level + 1} FFFE,E000 item")
                walk(entries(item), level + 2, out, little, as_bytes)
            continue
        if raw is None:
            raise ValueError(f"no raw bytes for {tag_text(tag)}")
        data = raw.value or b""
        out.append(f"{level} {tag_text(tag)} {shown} {render_value(vr, data, little, as_bytes)}")


def raw_meta(path, ds):
    """The meta group read again without pydicom's conversions of (0002,0002) and (0002,0010)."""
    if not len(getattr(ds, "file_meta", ())):
        return None
    with open(path, "rb") as fp:
        head = fp.read(132)
        fp.seek(132 if head[128:132] == b"DICM" else 4 if head[:4] == b"DICM" else 0)
        return read_dataset(fp, False, True, stop_when=lambda tag, vr, length: tag.group != 2)


def read(path, force=False, raw_encoding=None):
    """pydicom's reading of the file; raw_encoding (implicit VR, little endian) reads a raw data
    set in that encoding instead of letting pydicom guess it."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        if raw_encoding is None:
            return pydicom.dcmread(path, force=force)
        with open(path, "rb") as fp:
            ds = read_dataset(fp, *raw_encoding)
        ds.is_implicit_VR, ds.is_little_endian = raw_encoding
        return ds


def canonical(path, force=False, as_bytes=False, raw_encoding=None):
    """The canonical lines of pydicom's reading of the file (raises when pydicom cannot).
    as_bytes: VRs shown as "--" and every value as bytes, for implicit VR files, where the VR
    is the reader's dictionary's and not the file's."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        ds = read(path, force, raw_encoding)
        meta = None if raw_encoding else raw_meta(path, ds)
        out = []
        walk(entries(meta, ds), 0, out, ds.is_little_endian is not False, as_bytes)
        return out


def record_offsets(path, force=False, raw_encoding=None):
    """{file offset of the item: index} of the records of a directory file, else {}."""
    ds = read(path, force, raw_encoding)
    records = ds.get("DirectoryRecordSequence")
    return {item.seq_item_tell: index for index, item in enumerate(records or [])}


def reads_strictly(path):
    """True when pydicom reads the file without force and converts every element."""
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            for _ in read(path).iterall():
                pass
        return True
    except Exception:
        return False


if __name__ == "__main__":
    options = {"--force", "--bytes"}
    for name in [a for a in sys.argv[1:] if a not in options]:
        print("\n".join(canonical(name, "--force" in sys.argv, "--bytes" in sys.argv)))
