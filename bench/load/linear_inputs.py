#!/usr/bin/python3
"""Writes the inputs of the linear-cost benchmark (linear_cost.py) into a folder:

ordered.dcm  120,000 US elements of private groups in ascending tag order, explicit VR little
             endian (each with a 2-byte value)
crafted.dcm  the same elements with the highest tag moved to the front: an order that makes a
             reader that places every element by walking its siblings quadratic
shuffled.dcm the same elements in a random order
contour.dcm  an RT structure set whose one contour has 120,000 DS values (40,000 points),
             implicit VR little endian (a DS value that long needs a 4-byte length)

usage: linear_inputs.py FOLDER   (files already there are kept)
"""
import random
import struct
import sys

from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, ImplicitVRLittleEndian

from make_inputs import base, write_missing

ELEMENTS = 120_000
CONTOUR_VALUES = 120_000
EXPLICIT_LE = ExplicitVRLittleEndian.encode() + b"\0"  # even length


def element(tag, vr, value):
    """An explicit VR little endian element with a 2-byte length."""
    return struct.pack("<HH2sH", tag >> 16, tag & 0xFFFF, vr, len(value)) + value


def long_element(tag, vr, value):
    """An explicit VR little endian element with a 4-byte length (OB, UN, ...)."""
    return struct.pack("<HH2sxxI", tag >> 16, tag & 0xFFFF, vr, len(value)) + value


def meta_group(transfer_syntax):
    body = long_element(0x00020001, b"OB", b"\0\1")
    body += element(0x00020002, b"UI", b"1.2.840.10008.5.1.4.1.1.7\0")
    body += element(0x00020003, b"UI", b"1.2.3.4\0")
    body += element(0x00020010, b"UI", transfer_syntax)
    return b"\0" * 128 + b"DICM" + element(0x00020000, b"UL", struct.pack("<I", len(body))) + body


def private_tags(count):
    """Tags of the private data elements (xxxx,1000) to (xxxx,FFFF) of odd groups from 0009."""
    tags, group = [], 0x0009
    while len(tags) < count:
        tags.extend((group << 16) | number for number in range(0x1000, 0x10000))
        group += 2
    return tags[:count]


def element_file(path, tags):
    with open(path, "wb") as out:
        out.write(meta_group(EXPLICIT_LE))
        out.write(b"".join(element(tag, b"US", struct.pack("<H", tag & 0xFFFF)) for tag in tags))


def ordered(path):
    element_file(path, private_tags(ELEMENTS))


def crafted(path):
    tags = private_tags(ELEMENTS)
    element_file(path, tags[-1:] + tags[:-1])


def shuffled(path):
    tags = private_tags(ELEMENTS)
    random.Random(3).shuffle(tags)
    element_file(path, tags)


def contour(path):
    ds = base("1.2.840.10008.5.1.4.1.1.481.3")  # RT Structure Set Storage
    ds.file_meta.TransferSyntaxUID = ImplicitVRLittleEndian
    ds.is_implicit_VR = True
    ds.Modality = "RTSTRUCT"
    rng = random.Random(11)
    item = Dataset()
    item.ContourGeometricType = "CLOSED_PLANAR"
    item.NumberOfContourPoints = CONTOUR_VALUES // 3
    item.ContourData = [f"{rng.uniform(-250, 250):.3f}" for _ in range(CONTOUR_VALUES)]
    roi = Dataset()
    roi.ReferencedROINumber = 1
    roi.ContourSequence = Sequence([item])
    ds.ROIContourSequence = Sequence([roi])
    ds.save_as(path, write_like_original=False)


def main():
    write_missing(sys.argv[1], (("ordered.dcm", ordered), ("crafted.dcm", crafted),
                                ("shuffled.dcm", shuffled), ("contour.dcm", contour)))


if __name__ == "__main__":
    main()
