#!/usr/bin/python3
"""Writes the seeds of fuzz_frame_decode into corpus/frame_decode: the layout bytes the harness
reads, then the frames of one of pydicom's test files (native bytes, or each frame's fragments
end to end), for every compression the harness decodes."""
import hashlib
import os

import pydicom
from pydicom.encaps import generate_pixel_data_frame

FILES = pydicom.__path__[0] + "/data/test_files/"
SYNTAXES = {"1.2.840.10008.1.2.1": 0, "1.2.840.10008.1.2": 0, "1.2.840.10008.1.2.5": 1,
            "1.2.840.10008.1.2.4.70": 2, "1.2.840.10008.1.2.4.57": 2, "1.2.840.10008.1.2.4.50": 3,
            "1.2.840.10008.1.2.4.51": 3, "1.2.840.10008.1.2.4.90": 4, "1.2.840.10008.1.2.4.91": 5}
BITS = [1, 8, 12, 16, 24, 32]
PHOTOMETRIC = ["MONOCHROME2", "MONOCHROME1", "RGB", "YBR_FULL", "YBR_FULL_422", "PALETTE COLOR",
               "CMYK", "YBR_RCT"]
SEEDS = ["MR_small.dcm", "SC_rgb_small_odd.dcm", "liver_1frame.dcm", "MR_small_RLE.dcm",
         "SC_rgb_rle_2frame.dcm", "SC_rgb_jpeg_gdcm.dcm", "SC_rgb_dcmtk_+eb+cy+s2.dcm",
         "SC_rgb_small_odd_jpeg.dcm", "MR_small_jp2klossless.dcm", "GDCMJ2K_TextGBR.dcm",
         "SC_rgb_gdcm_KY.dcm", "SC_ybr_full_422_uncompressed.dcm"]


def seed(name):
    ds = pydicom.dcmread(FILES + name)
    frames = int(getattr(ds, "NumberOfFrames", 1) or 1)
    compression = SYNTAXES[str(ds.file_meta.TransferSyntaxUID)]
    samples = int(ds.SamplesPerPixel)
    layout = bytes([compression, (ds.Rows - 1) & 0xFF, (ds.Rows - 1) >> 8,
                    (ds.Columns - 1) & 0xFF, (ds.Columns - 1) >> 8,
                    {1: 0, 3: 1, 4: 2}[samples], BITS.index(int(ds.BitsAllocated)),
                    int(ds.BitsStored) - 1, int(ds.PixelRepresentation),
                    int(getattr(ds, "PlanarConfiguration", 0)), frames - 1,
                    PHOTOMETRIC.index(ds.PhotometricInterpretation)])
    if compression == 0:
        return layout + ds.PixelData
    return layout + b"".join(generate_pixel_data_frame(ds.PixelData, frames))


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "frame_decode")
    os.makedirs(out, exist_ok=True)
    for name in SEEDS:
        data = seed(name)
        with open(os.path.join(out, hashlib.sha1(data).hexdigest()), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
