#!/usr/bin/python3
"""Moves single frames between raw files and DICOM files, so that the DICOM peer tools (dcmcjpeg,
dcmdjpeg, gdcmconv) can code and decode the same frames as the JPEG module. Run with Debian's
/usr/bin/python3 (pydicom).

  native <raw> <rows> <columns> <samples> <bits allocated> <bits stored> <out.dcm>
      raw: the frames' bytes as DICOM stores them (little-endian words above 8 bits,
      interleaved samples), one frame or several, written as an explicit VR little endian file.
  encapsulate <stream.jpg> <rows> <columns> <samples> <bits allocated> <bits stored> <uid> <out.dcm>
      one JPEG stream as the single frame of a file with transfer syntax <uid>.
  frame <in.dcm> <out>
      the first frame: the JPEG stream of an encapsulated file, else the native bytes.
"""
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import encapsulate, generate_pixel_data_frame
from pydicom.uid import ExplicitVRLittleEndian, generate_uid


def image_dataset(rows, columns, samples, allocated, stored, syntax):
    ds = Dataset()
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'  # Secondary Capture
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = syntax
    ds.file_meta = meta
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.StudyInstanceUID = generate_uid()
    ds.SeriesInstanceUID = generate_uid()
    ds.PatientName = 'Test^Frame'
    ds.PatientID = 'JPEG'
    ds.Modality = 'OT'
    ds.Rows = rows
    ds.Columns = columns
    ds.SamplesPerPixel = samples
    ds.PhotometricInterpretation = 'RGB' if samples == 3 else 'MONOCHROME2'
    if samples == 3:
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = allocated
    ds.BitsStored = stored
    ds.HighBit = stored - 1
    ds.PixelRepresentation = 0
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    return ds


def main(args):
    command = args[0]
    if command == 'native':
        raw, rows, columns, samples, allocated, stored, out = args[1:]
        ds = image_dataset(int(rows), int(columns), int(samples), int(allocated), int(stored),
                           ExplicitVRLittleEndian)
        ds.PixelData = open(raw, 'rb').read()
        frame_size = int(rows) * int(columns) * int(samples) * (int(allocated) // 8)
        if len(ds.PixelData) > frame_size:
            ds.NumberOfFrames = len(ds.PixelData) // frame_size
        ds.save_as(out, write_like_original=False)
    elif command == 'encapsulate':
        stream, rows, columns, samples, allocated, stored, uid, out = args[1:]
        ds = image_dataset(int(rows), int(columns), int(samples), int(allocated), int(stored), uid)
        ds.PixelData = encapsulate([open(stream, 'rb').read()])
        ds['PixelData'].is_undefined_length = True
        ds.save_as(out, write_like_original=False)
    elif command == 'frame':
        source, out = args[1:]
        ds = pydicom.dcmread(source)
        if ds.file_meta.TransferSyntaxUID.is_compressed:
            data = next(generate_pixel_data_frame(ds.PixelData, 1))
        else:
            data = ds.PixelData
        open(out, 'wb').write(data)
    else:
        sys.exit('unknown command ' + command)


if __name__ == '__main__':
    main(sys.argv[1:])
