"""Writes COUNT small CT instances (8x8 pixels) into FOLDER: 25 per study, two studies for each
patient, every tenth patient a SMITH, and a file named done at the end. (dcmqridx aborts on
an index of more than some 500 studies, so 10,000 files make 400 studies.)

usage: make_files.py FOLDER COUNT"""
import os
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

ROOT = "1.2.826.0.1.3680043.2.1143.88"


def main(folder, count):
    os.makedirs(folder, exist_ok=True)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.Modality = "CT"
    ds.Rows = ds.Columns = 8
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.PixelRepresentation = 0
    ds.PixelData = bytes(128)
    for i in range(count):
        study, number = divmod(i, 25)
        patient = study // 2
        ds.PatientName = ("SMITH" if patient % 10 == 0 else f"NAME{patient}") + f"^P{patient}"
        ds.PatientID = f"PID{patient}"
        ds.StudyInstanceUID = f"{ROOT}.{study}"
        ds.SeriesInstanceUID = f"{ROOT}.{study}.1"
        ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID = f"{ROOT}.{study}.1.{number}"
        ds.StudyDate = f"2001{1 + study % 12:02d}{1 + study % 28:02d}"
        ds.StudyTime = "120000"
        ds.InstanceNumber = number
        ds.save_as(os.path.join(folder, f"{i:05d}.dcm"), write_like_original=False)
    open(os.path.join(folder, "done"), "w").close()


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
