#!/usr/bin/python3
"""Writes the inputs of the load benchmark into a folder (not part of the sources):

multiframe.dcm   a 200 MiB multi-frame CT: 400 frames of 512 x 512 signed 16-bit samples,
                 explicit VR little endian
nested_items.dcm 50,000 items in nested sequences: 10,000 items of a root sequence, each with
                 three elements and a nested sequence of four items of two elements each
minimal.dcm      a meta group and two elements: what a program costs before it loads anything

usage: make_inputs.py FOLDER   (files already there are kept)
"""
import os
import sys

import numpy
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

FRAMES, SIZE = 400, 512
OUTER_ITEMS, INNER_ITEMS = 10_000, 4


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
                                ("minimal.dcm", minimal)))


if __name__ == "__main__":
    main()
