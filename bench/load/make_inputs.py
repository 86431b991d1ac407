#!/usr/bin/python3
"""Writes the inputs of the load benchmark into a folder (not part of the sources):

multiframe.dcm   a 200 MiB multi-frame CT: 400 frames of 512 x 512 signed 16-bit samples,
                 explicit VR little endian
nested_items.dcm 50,000 items in nested sequences: 10,000 items of a root sequence, each with
                 three elements and a nested sequence of four items of two elements each
nested_deep.dcm  about 22,000 small elements in sequences nested 60 deep: 52 chains of items,
                 each item holding five short values (text, numbers, a multi-valued DS) and the
                 sequence of the next level; sequences and items of even levels have undefined
                 lengths, those of odd levels defined ones
minimal.dcm      a meta group and two elements: what a program costs before it loads anything

usage: make_inputs.py FOLDER   (files already there are kept)
"""
import os
import struct
import sys

import numpy
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

FRAMES, SIZE = 400, 512
OUTER_ITEMS, INNER_ITEMS = 10_000, 4
CHAINS, DEPTH = 52, 60
UNDEFINED = 0xFFFFFFFF


def base(sop_class):
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = sop_class
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.PatientName = "BENCH^LOAD"
    ds.PatientID = "BENCH"
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.Modality = "CT"
    return ds


def multiframe(path):
    ds = base("1.2.840.10008.5.1.4.1.1.2.1")  # Enhanced CT Image Storage
    ds.NumberOfFrames = FRAMES
    ds.Rows = ds.Columns = SIZE
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 1
    ramp = numpy.arange(SIZE * SIZE, dtype="<i2").reshape(SIZE, SIZE) % 2000 - 1000
    frames = numpy.empty((FRAMES, SIZE, SIZE), dtype="<i2")
    for frame in range(FRAMES):
        frames[frame] = numpy.roll(ramp, frame, axis=1)
    ds.PixelData = frames.tobytes()
    ds.save_as(path, write_like_original=False)


def nested_items(path):
    ds = base("1.2.840.10008.5.1.4.1.1.88.33")  # Comprehensive SR
    outer = Sequence()
    for index in range(OUTER_ITEMS):
        item = Dataset()
        item.RelationshipType = "CONTAINS"
        item.ValueType = "CONTAINER"
        item.ReferencedContentItemIdentifier = [1, index + 1]
        inner = Sequence()
        for number in range(INNER_ITEMS):
            code = Dataset()
            code.CodeValue = f"{index}.{number}"
            code.CodeMeaning = "nested item"
            inner.append(code)
        item.ConceptNameCodeSequence = inner
        outer.append(item)
    ds.ContentSequence = outer
    ds.save_as(path, write_like_original=False)


def element(group, number, vr, value):
    """One explicit VR little endian element with a short value, padded to even length."""
    if len(value) % 2:
        value += b"\0" if vr == b"UI" else b" "
    return struct.pack("<HH2sH", group, number, vr, len(value)) + value


def wrapped(tag, body, defined, end):
    """A sequence (tag (gggg,eeee), VR SQ) or an item (tag FFFE,E000) around body, of defined
    length or closed by its delimitation item (end: its element number)."""
    group, number = tag
    if group == 0xFFFE:
        header = struct.pack("<HHI", group, number, len(body) if defined else UNDEFINED)
    else:
        header = struct.pack("<HH2sHI", group, number, b"SQ", 0,
                             len(body) if defined else UNDEFINED)
    return header + body + (b"" if defined else struct.pack("<HHI", 0xFFFE, end, 0))


def nested_item(chain, level):
    """The item of one level of a chain and, inside it, every deeper level."""
    body = (element(0x0008, 0x0100, b"SH", f"C{chain}.{level}".encode())
            + element(0x0008, 0x0104, b"LO", b"nested level")
            + element(0x0040, 0xA010, b"CS", b"CONTAINS")
            + element(0x0040, 0xA0B0, b"US", struct.pack("<4H", chain, level, 1, 2))
            + element(0x0040, 0xA30A, b"DS", f"{level}.5\\{chain}\\-1.25".encode()))
    defined = level % 2 == 1
    if level + 1 < DEPTH:
        body += wrapped((0x0040, 0xA730), nested_item(chain, level + 1), defined, 0xE0DD)
    return wrapped((0xFFFE, 0xE000), body, defined, 0xE00D)


def nested_deep(path):
    ds = base("1.2.840.10008.5.1.4.1.1.88.33")  # Comprehensive SR
    ds.save_as(path, write_like_original=False)
    # Content Sequence (0040,A730) sorts after every element of the base data set.
    chains = b"".join(nested_item(chain, 0) for chain in range(CHAINS))
    with open(path, "ab") as out:
        out.write(wrapped((0x0040, 0xA730), chains, False, 0xE0DD))


def minimal(path):
    base("1.2.840.10008.5.1.4.1.1.7").save_as(path, write_like_original=False)


def write_missing(folder, makers):
    """Writes each (name, make) input that the folder does not hold yet."""
    os.makedirs(folder, exist_ok=True)
    for name, make in makers:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            make(path + ".part")
            os.replace(path + ".part", path)
        print(f"{path}: {os.path.getsize(path) / 2**20:.1f} MiB")


def main():
    write_missing(sys.argv[1], (("multiframe.dcm", multiframe), ("nested_items.dcm", nested_items),
                                ("nested_deep.dcm", nested_deep), ("minimal.dcm", minimal)))


if __name__ == "__main__":
    main()
