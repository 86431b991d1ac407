#!/usr/bin/python3
"""Writes the inputs of the network benchmark into a folder (not part of the sources):

big/multiframe.dcm  the load benchmark's 200 MiB multi-frame CT (explicit VR little endian)
small/NNN.dcm       500 CT images of 128 x 128 signed 16-bit samples (about 33 KiB each),
                    each with its own SOP Instance UID

usage: make_inputs.py FOLDER   (files already there are kept)
"""
import os
import sys

import numpy
from pydicom.uid import generate_uid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "load"))
import make_inputs as load_inputs  # noqa: E402

SMALL_FILES, SMALL_SIZE = 500, 128


def small(path, index):
    ds = load_inputs.base("1.2.840.10008.5.1.4.1.1.2")  # CT Image Storage
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.InstanceNumber = index + 1
    ds.Rows = ds.Columns = SMALL_SIZE
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 1
    ramp = numpy.arange(SMALL_SIZE * SMALL_SIZE, dtype="<i2") % 2000 - 1000
    ds.PixelData = numpy.roll(ramp, index).tobytes()
    ds.save_as(path, write_like_original=False)


def main():
    folder = sys.argv[1]
    load_inputs.write_missing(os.path.join(folder, "big"),
                              (("multiframe.dcm", load_inputs.multiframe),))
    small_folder = os.path.join(folder, "small")
    os.makedirs(small_folder, exist_ok=True)
    for index in range(SMALL_FILES):
        path = os.path.join(small_folder, f"{index:03d}.dcm")
        if not os.path.exists(path):
            small(path + ".part", index)
            os.replace(path + ".part", path)
    print(f"{small_folder}: {SMALL_FILES} files")


if __name__ == "__main__":
    main()
