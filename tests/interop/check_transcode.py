#!/usr/bin/python3
"""Interop test of transfer syntax changes made by `vtdic convert -t`.

Per input file (check_transcode.py BIN_DIR WORK_DIR FILES_DIR FILE):
  - native pixel data: coded with every lossless target that can hold the layout (rle,
    jpeg-lossless, j2k-lossless), then decoded by the peers (dcmdrle, dcmdjpeg,
    `gdcmconv --raw`, and pydicom where it decodes the syntax here): each must give back the
    input's stored values. A target that cannot hold the layout must be refused with exit 1
    and no output;
  - compressed pixel data: decoded to explicit VR little endian; the frames must equal those
    the peer decodes from the input (exactly for lossless syntaxes, within 2 for lossy JPEG),
    and every other element must be the input's.
Every file written must pass `dcmdump -q` and show no dciodvfy error the input does not have.

Generated layouts (check_transcode.py BIN_DIR WORK_DIR --generated): signed 12-bit and 16-bit
CT, 32-bit dose, 16-bit colour, planar colour, multi-frame gray, MONOCHROME1 (made with pydicom)
go through the same round trips; our JPEG streams are decoded by `jpeg` (libjpeg-tools) and
`pvrg-jpeg`, our JPEG 2000 streams by opj_decompress, and `jpegdump`/`opj_dump` must show the
coding the target names; lossy outputs must meet a PSNR floor per quality and shrink as the
quality goes down.
"""
import os
import re
import subprocess
import sys

import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.encaps import generate_pixel_data_frame
from pydicom.uid import ExplicitVRLittleEndian

from runner import Programs, crash_of, run, run_file_check

NATIVE_SYNTAXES = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2",
                   "1.2.840.10008.1.2.1.99"}
# What our frame decoder decodes, and which of those syntaxes are lossy.
DECODED = {"1.2.840.10008.1.2.5": "dcmdrle", "1.2.840.10008.1.2.4.50": "dcmdjpeg",
           "1.2.840.10008.1.2.4.51": "dcmdjpeg", "1.2.840.10008.1.2.4.57": "dcmdjpeg",
           "1.2.840.10008.1.2.4.70": "dcmdjpeg", "1.2.840.10008.1.2.4.90": "gdcmconv",
           "1.2.840.10008.1.2.4.91": "gdcmconv"}
LOSSY_JPEG = {"1.2.840.10008.1.2.4.50", "1.2.840.10008.1.2.4.51"}
LOSSLESS_TARGETS = {"rle": "dcmdrle", "jpeg-lossless": "dcmdjpeg", "j2k-lossless": "gdcmconv"}
# Elements a decoding changes on purpose, and Data Set Trailing Padding, which the writer
# never writes.
CHANGED = {0x00280004, 0x00280006, 0x00282110, 0x00282112, 0x00282114, 0x7FE00001, 0x7FE00002,
           0x7FE00010, 0xFFFCFFFC}
# Inputs dcmconv reads into explicit VR little endian before their values and dciodvfy's
# errors are compared: dciodvfy reports less of a deflated file, and the peers read 32-bit OW
# in big endian differently (dcmtk swaps its 16-bit words, as we do; pydicom its 32-bit values).
VIA_DCMCONV = {"1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1.99"}
# Compressed inputs our frame decoder refuses, with the reason.
UNDECODED = {
    "JPEG2000-embedded-sequence-delimiter.dcm":
        "a sequence delimiter among the fragments ends the pixel data for our reader",
}


def holds(ds, target):
    """Whether the target can hold the layout (the tool refuses the others)."""
    bits = int(ds.get("BitsAllocated", 0))
    samples = int(ds.get("SamplesPerPixel", 1))
    photometric = str(ds.get("PhotometricInterpretation", "")).strip()
    if bits == 1 or photometric == "YBR_FULL_422":
        return False
    if target == "rle":
        return bits in (8, 16, 32) and samples * bits // 8 <= 15
    return bits in (8, 16) and samples in (1, 3)


def stored_values(ds):
    return ds.pixel_array


def dciodvfy_errors(path):
    """dciodvfy's error lines, or None when it stops on the file without verdict (it asserts
    on 32-bit native pixel data)."""
    process = run(["dciodvfy", path])
    if process.returncode < 0:
        return None
    text = (process.stdout + process.stderr).decode("utf-8", "replace")
    return {line.strip() for line in text.splitlines() if line.startswith("Error")}


def peer_decoded(peer, path, out):
    """The file the peer writes natively from path, or None with its complaint."""
    command = [peer, "--raw"] if peer == "gdcmconv" else [peer]
    process = run(command + [path, out])
    if process.returncode != 0 or not os.path.exists(out):
        return None, process.stderr.decode("utf-8", "replace").strip()[:300]
    return out, None


def elements(ds):
    """Tag -> value of every element outside the meta group that a decoding keeps."""
    return {int(e.tag): e.value for e in ds.iterall()
            if e.tag.group != 0x0002 and e.tag.element != 0 and int(e.tag) not in CHANGED}


class Check:
    def __init__(self, programs, work, name, path):
        self.programs, self.work, self.name, self.path = programs, work, name, path
        self.problems, self.notes = [], []

    def convert(self, options, source, out):
        """Runs vtdic convert; True on success. A refusal leaves no output."""
        if os.path.exists(out):
            os.remove(out)
        process = run([self.programs.vtdic, "convert"] + options + [source, out], timeout=300)
        crash = crash_of(process)
        if crash:
            self.problems.append(f"convert {' '.join(options)}: {crash}")
            return False, ""
        message = process.stderr.decode("utf-8", "replace").strip()
        if process.returncode != 0 and os.path.exists(out):
            self.problems.append(f"convert {' '.join(options)} failed but wrote {out}")
        return process.returncode == 0, message

    def written(self, label, out, input_errors):
        """The checks every file we write passes."""
        dump = run(["dcmdump", "-q", out])
        if dump.returncode != 0:
            self.problems.append(f"{label}: dcmdump -q exit {dump.returncode}: "
                                 f"{dump.stderr.decode()[:300]}")
        errors = dciodvfy_errors(out)
        if input_errors is None or errors is None:
            self.notes.append(f"{label}: dciodvfy cannot check the "
                              f"{'input' if input_errors is None else 'output'}")
            return
        new = errors - input_errors
        if new:
            self.problems.append(f"{label}: new dciodvfy errors {sorted(new)}")

    def same(self, label, ours, theirs, tolerance=0):
        if ours.shape != theirs.shape:
            self.problems.append(f"{label}: shape {ours.shape}, wanted {theirs.shape}")
            return False
        difference = np.abs(ours.astype(np.int64) - theirs.astype(np.int64)).max(initial=0)
        if difference > tolerance:
            self.problems.append(f"{label}: values differ by up to {difference}")
            return False
        return True

    def round_trip(self, source, ds, target, reference, input_errors, tag=""):
        """Codes a native file for a lossless target and has the peers decode it."""
        out = os.path.join(self.work, f"{tag}{target}.dcm")
        done, message = self.convert(["-t", target], source, out)
        if not holds(ds, target):
            if done:
                self.problems.append(f"-t {target}: coded a layout it cannot hold")
            else:
                self.notes.append(f"-t {target}: refused ({message})")
            return None
        if not done:
            self.problems.append(f"-t {target}: {message}")
            return None
        label = f"{tag}{target}"
        self.written(label, out, input_errors)
        ok = True
        peers = [LOSSLESS_TARGETS[target]] + (["gdcmconv"] if target != "j2k-lossless" else [])
        for peer in peers:
            decoded, complaint = peer_decoded(peer, out, os.path.join(self.work, f"{label}-{peer}.dcm"))
            if decoded is not None and self.agrees(f"{label} by {peer}", decoded, reference):
                continue
            if peer == "gdcmconv" and self.gdcm_fails_alike(source, target, reference):
                self.notes.append(f"{label}: gdcmconv fails on this layout from dcmtk's stream "
                                  f"or the native file too; not counted")
                continue
            ok = False
            if decoded is None:
                self.problems.append(f"{label}: {peer} cannot decode it: {complaint}")
            else:
                self.same(f"{label} by {peer}", stored_values(pydicom.dcmread(decoded)), reference)
        try:
            direct = stored_values(pydicom.dcmread(out))
        except Exception:  # no pydicom handler for the syntax here (JPEG lossless)
            direct = None
        if direct is not None:
            ok &= self.same(f"{label} by pydicom", direct, reference)
        if ok:
            self.notes.append(f"{label}: decoded by the peers to the stored values")
        return out

    @staticmethod
    def agrees(label, decoded, reference):
        values = stored_values(pydicom.dcmread(decoded))
        return values.shape == reference.shape and np.array_equal(values, reference)

    def gdcm_fails_alike(self, source, target, reference):
        """Whether gdcmconv also fails on the same layout coded by dcmtk (or, for JPEG 2000,
        on the native file itself): the fault is then the peer's."""
        control = os.path.join(self.work, "control.dcm")
        coder = {"rle": ["dcmcrle"], "jpeg-lossless": ["dcmcjpeg", "+e1"]}.get(target)
        if coder is not None:
            if run(coder + [source, control]).returncode != 0:
                return False
        else:
            control = source
        decoded, _ = peer_decoded("gdcmconv", control, os.path.join(self.work, "control-raw.dcm"))
        return decoded is None or not self.agrees("control", decoded, reference)

    def decompress(self, ds, syntax, input_errors):
        out = os.path.join(self.work, "explicit.dcm")
        done, message = self.convert(["-t", "explicit"], self.path, out)
        peer = DECODED.get(syntax)
        if not done:
            reason = UNDECODED.get(os.path.basename(self.path))
            if peer is None or ds.get("BitsAllocated") not in (8, 16) or reason:
                self.notes.append(f"decoding refused ({message}){': ' + reason if reason else ''}")
            else:
                self.problems.append(f"decoding to explicit VR: {message}")
            return
        self.written("explicit", out, input_errors)
        ours = pydicom.dcmread(out)
        if str(ours.file_meta.TransferSyntaxUID) != "1.2.840.10008.1.2.1":
            self.problems.append(f"written as {ours.file_meta.TransferSyntaxUID}")
        kept, wanted = elements(ours), elements(ds)
        changed = sorted(f"{tag:08X}" for tag in set(kept) | set(wanted)
                         if kept.get(tag) != wanted.get(tag))
        if changed:
            self.problems.append(f"elements changed by the decoding: {changed[:10]}")
        if peer is None:
            self.notes.append("decoded; no peer to compare with")
            return
        decoded, complaint = peer_decoded(peer, self.path, os.path.join(self.work, "peer.dcm"))
        if decoded is None:
            self.notes.append(f"decoded; {peer} cannot decode the input: {complaint}")
            return
        tolerance = 2 if syntax in LOSSY_JPEG else 0
        values = stored_values(ours)
        theirs = stored_values(pydicom.dcmread(decoded))
        if values.shape == theirs.shape and np.abs(
                values.astype(np.int64) - theirs.astype(np.int64)).max(initial=0) <= tolerance:
            self.notes.append(f"decoded to the frames {peer} gives (within {tolerance})")
            return
        try:  # peers can disagree (a stream signed where the data set says unsigned)
            direct = stored_values(ds)
        except Exception:
            direct = None
        if direct is not None and direct.shape == values.shape and np.array_equal(direct, values):
            self.notes.append(f"decoded to the frames pydicom gives; {peer} differs")
        else:
            self.same(f"decoded beside {peer}", values, theirs, tolerance)

    def run(self):
        try:
            ds = pydicom.dcmread(self.path)
        except Exception as error:
            self.notes.append(f"pydicom cannot read it: {error!r}")
            return
        if "PixelData" not in ds or "Rows" not in ds:
            self.notes.append("no pixel data")
            return
        meta = getattr(ds, "file_meta", None)
        syntax = str(meta.get("TransferSyntaxUID", "")) if meta is not None else ""
        if not syntax:
            self.notes.append("a raw data set: not changed")
            return
        native = self.path
        if syntax in VIA_DCMCONV:
            native = os.path.join(self.work, "dcmconv.dcm")
            if run(["dcmconv", "+te", self.path, native]).returncode != 0:
                self.notes.append("dcmconv cannot read it")
                return
        input_errors = dciodvfy_errors(native)
        if syntax not in NATIVE_SYNTAXES:
            self.decompress(ds, syntax, input_errors)
            return
        try:
            reference = stored_values(pydicom.dcmread(native))
        except Exception as error:
            self.notes.append(f"pydicom cannot decode it: {error!r}")
            return
        for target in LOSSLESS_TARGETS:
            self.round_trip(self.path, ds, target, reference, input_errors)


# Generated layouts: (name, rows, columns, frames, bits allocated, bits stored, signed,
# samples, photometric, planar configuration)
LAYOUTS = [
    ("ct-signed-12", 64, 48, 3, 16, 12, True, 1, "MONOCHROME2", 0),
    ("ct-signed-16", 40, 40, 1, 16, 16, True, 1, "MONOCHROME2", 0),
    ("dose-32", 30, 20, 4, 32, 32, False, 1, "MONOCHROME2", 0),
    ("rgb-16", 32, 24, 1, 16, 16, False, 3, "RGB", 0),
    ("rgb-8-planar", 33, 17, 2, 8, 8, False, 3, "RGB", 1),
    ("gray-8-cine", 48, 64, 6, 8, 8, False, 1, "MONOCHROME2", 0),
    ("mono1-14", 20, 31, 1, 16, 14, False, 1, "MONOCHROME1", 0),
]


def picture(rows, columns, frames, samples, stored, signed, smooth=False):
    """Frames that use every stored bit: a smooth picture with noise (and runs unless smooth)."""
    rng = np.random.default_rng(rows * columns + stored)
    y, x = np.mgrid[0:rows, 0:columns]
    top = (1 << stored) - 1
    out = np.empty((frames, rows, columns, samples), np.int64)
    for f in range(frames):
        for s in range(samples):
            wave = 0.5 + 0.4 * np.sin((x + 3 * f) / 7.0 + s) * np.cos(y / 9.0)
            value = wave * top + rng.normal(0, top / 200 if smooth else top / 20, wave.shape)
            if not smooth:
                value[:, : columns // 4] = top * (s + 1) // 4  # runs
            out[f, ..., s] = np.clip(value, 0, top)
    if signed:
        out -= 1 << (stored - 1)
    return out


def write_layout(path, layout, pixels):
    name, rows, columns, frames, bits, stored, signed, samples, photometric, planar = layout
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = pydicom.uid.generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.SOPClassUID, ds.SOPInstanceUID = meta.MediaStorageSOPClassUID, meta.MediaStorageSOPInstanceUID
    ds.PatientName, ds.PatientID, ds.Modality = "Transcode^" + name, "TC1", "OT"
    ds.StudyInstanceUID, ds.SeriesInstanceUID = pydicom.uid.generate_uid(), pydicom.uid.generate_uid()
    ds.ConversionType = "WSD"
    for keyword in ("AccessionNumber", "PatientBirthDate", "PatientSex", "ReferringPhysicianName",
                    "StudyDate", "StudyTime", "StudyID", "SeriesNumber", "InstanceNumber",
                    "Laterality", "PatientOrientation"):
        setattr(ds, keyword, None)
    ds.Rows, ds.Columns, ds.SamplesPerPixel = rows, columns, samples
    ds.PhotometricInterpretation = photometric
    if samples > 1:
        ds.PlanarConfiguration = planar
    if frames > 1:
        ds.NumberOfFrames = frames
    ds.BitsAllocated, ds.BitsStored, ds.HighBit = bits, stored, stored - 1
    ds.PixelRepresentation = 1 if signed else 0
    dtype = {8: "u1", 16: "u2", 32: "u4"}[bits]
    if signed:
        dtype = dtype.replace("u", "i")
    array = pixels.astype("<" + dtype)
    if planar:
        array = array.transpose(0, 3, 1, 2)
    ds.PixelData = array.tobytes()
    ds.is_little_endian, ds.is_implicit_VR = True, False
    ds.save_as(path, write_like_original=False)
    return pydicom.dcmread(path)


def first_frame(path, out):
    ds = pydicom.dcmread(path)
    frames = int(ds.get("NumberOfFrames", 1))
    with open(out, "wb") as stream:
        stream.write(next(generate_pixel_data_frame(ds.PixelData, frames)))
    return out


def read_pnm(path):
    """The samples of a binary PGM or PPM (comments allowed): rows x columns x samples."""
    with open(path, "rb") as stream:
        data = stream.read()
    fields, at = [], 0
    while len(fields) < 4:
        match = re.compile(rb"\s*(#[^\n]*\n\s*)*(\S+)").match(data, at)
        fields.append(match.group(2))
        at = match.end()
    kind, columns, rows, top = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    samples = 3 if kind == b"P6" else 1
    dtype = ">u2" if top > 255 else "u1"
    values = np.frombuffer(data[at + 1:], dtype, rows * columns * samples)
    return values.reshape(rows, columns, samples)


class Generated(Check):
    def streams(self, label, target, coded, source, signed, stored):
        """Our frame 0 decoded by the JPEG and JPEG 2000 peers, and the coding they show."""
        frame = first_frame(coded, os.path.join(self.work, f"{label}.frame"))
        expected = source[0] & 0xFFFF
        lossless = target.endswith("lossless")
        if target.startswith("jpeg"):
            with open(frame, "rb") as stream:
                dump = run_input(["jpegdump"], stream.read())
            marker, bits = {"jpeg-lossless": ("SOF3", None), "jpeg-extended": ("SOF1", "12"),
                            "jpeg-baseline": ("SOF0", "8")}[target]
            precision = re.search(r"SamplePrecision = (\d+)", dump)
            if marker not in dump or precision is None:
                self.problems.append(f"{label}: jpegdump shows no {marker}")
            elif bits is not None and precision.group(1) != bits:
                self.problems.append(f"{label}: precision {precision.group(1)}, wanted {bits}")
            if lossless and not (re.search(r"PredictorSelection[^=]*= 1\n", dump) and
                                 "LowOrPointTransform = 0" in dump):
                self.problems.append(f"{label}: jpegdump shows no first-order prediction")
            pgm = os.path.join(self.work, f"{label}.pnm")
            process = run(["jpeg", frame, pgm])
            if process.returncode != 0 or not os.path.exists(pgm):
                self.problems.append(f"{label}: jpeg cannot decode it")
            elif lossless:
                self.same(f"{label} by jpeg", read_pnm(pgm).astype(np.int64), expected)
            if lossless and source.shape[-1] == 1:
                base = os.path.join(self.work, f"{label}-pvrg")
                run(["pvrg-jpeg", "-d", "-s", frame, "-o", base])
                raw = base + ".1"
                if not os.path.exists(raw):
                    self.problems.append(f"{label}: pvrg-jpeg cannot decode it")
                else:
                    got = np.fromfile(raw, ">u2" if stored > 8 else "u1")
                    self.same(f"{label} by pvrg-jpeg",
                              got.reshape(expected.shape).astype(np.int64), expected)
        else:
            dump = run(["opj_dump", "-i", frame]).stdout.decode()
            wanted = "qmfbid=1" if lossless else "qmfbid=0"
            if wanted not in dump:
                self.problems.append(f"{label}: opj_dump shows no {wanted}")
            if not signed and source.shape[-1] == 1:
                pgm = os.path.join(self.work, f"{label}.pgm")
                process = run(["opj_decompress", "-i", frame, "-o", pgm])
                if process.returncode != 0:
                    self.problems.append(f"{label}: opj_decompress cannot decode it")
                elif lossless:
                    self.same(f"{label} by opj_decompress", read_pnm(pgm).astype(np.int64),
                              expected)

    def lossy(self, name, bits, stored, target, floors, samples=1, photometric_after=None):
        photometric = "RGB" if samples == 3 else "MONOCHROME2"
        layout = (name, 256, 256, 2, bits, stored, False, samples, photometric, 0)
        source = os.path.join(self.work, f"{name}.dcm")
        pixels = picture(256, 256, 2, samples, stored, False, smooth=True)
        ds = write_layout(source, layout, pixels)
        errors = dciodvfy_errors(source)
        sizes = []
        for quality, floor in floors:
            label = f"{name}-{target}-q{quality}"
            out = os.path.join(self.work, f"{label}.dcm")
            done, message = self.convert(["-t", target, "--quality", str(quality)], source, out)
            if not done:
                self.problems.append(f"{label}: {message}")
                return
            self.written(label, out, errors)
            peer = "dcmdjpeg" if target.startswith("jpeg") else "gdcmconv"
            decoded, complaint = peer_decoded(peer, out, os.path.join(self.work, f"{label}-p.dcm"))
            if decoded is None:
                self.problems.append(f"{label}: {peer} cannot decode it: {complaint}")
                return
            got = stored_values(pydicom.dcmread(decoded)).astype(np.float64)
            error = np.mean((got - stored_values(ds).astype(np.float64)) ** 2)
            psnr = 99.0 if error == 0 else 10 * np.log10(((1 << stored) - 1) ** 2 / error)
            if psnr < floor:
                self.problems.append(f"{label}: PSNR {psnr:.1f} dB below {floor}")
            written = pydicom.dcmread(out)
            if written.get("LossyImageCompression") != "01":
                self.problems.append(f"{label}: not labelled lossy")
            wanted = photometric_after or photometric
            if written.PhotometricInterpretation != wanted:
                self.problems.append(f"{label}: labelled {written.PhotometricInterpretation}, "
                                     f"wanted {wanted}")
            sizes.append(os.path.getsize(out))
            self.notes.append(f"{label}: {sizes[-1]} bytes, PSNR {psnr:.1f} dB")
            if quality == floors[0][0] and samples == 1:
                self.streams(f"{name}-{target}", target, out, pixels, False, stored)
        if sizes != sorted(sizes, reverse=True) or len(set(sizes)) != len(sizes):
            self.problems.append(f"{name} {target}: sizes {sizes} do not shrink with the quality")

    def run(self):
        for layout in LAYOUTS:
            name, rows, columns, frames, bits, stored, signed, samples, _, _ = layout
            source = os.path.join(self.work, f"{name}.dcm")
            pixels = picture(rows, columns, frames, samples, stored, signed)
            ds = write_layout(source, layout, pixels)
            reference = stored_values(ds)
            errors = dciodvfy_errors(source)
            for target in LOSSLESS_TARGETS:
                out = self.round_trip(source, ds, target, reference, errors, f"{name}-")
                if out and target != "rle":
                    self.streams(f"{name}-{target}", target, out, pixels, signed, stored)
        self.lossy("gray-8", 8, 8, "jpeg-baseline", [(2, 40), (10, 35), (60, 28), (255, 18)])
        self.lossy("gray-12", 16, 12, "jpeg-extended", [(2, 50), (10, 44), (60, 34), (255, 22)])
        self.lossy("gray-16", 16, 16, "j2k", [(2, 60), (10, 45), (60, 30), (255, 15)])
        # Colour coded lossy is labelled as coded: the peers' colour handling follows the label.
        self.lossy("rgb-8", 8, 8, "jpeg-baseline", [(2, 40), (60, 28), (255, 18)], 3)
        self.lossy("rgb-8", 8, 8, "j2k", [(2, 40), (60, 25), (255, 15)], 3, "YBR_ICT")
        self.recoded()

    def recoded(self):
        """A JPEG lossless stream of another predictor is coded again for first-order
        prediction; one of first-order prediction is kept as it is."""
        layout = ("sv7", 40, 52, 2, 16, 12, False, 1, "MONOCHROME2", 0)
        source = os.path.join(self.work, "sv7-native.dcm")
        pixels = picture(40, 52, 2, 1, 12, False)
        ds = write_layout(source, layout, pixels)
        for predictor, kept in (("7", False), ("1", True)):
            peer = os.path.join(self.work, f"sv{predictor}-dcmtk.dcm")
            if run(["dcmcjpeg", "+el", "+sv", predictor, source, peer]).returncode != 0:
                self.problems.append(f"dcmcjpeg +el +sv {predictor} failed")
                continue
            out = os.path.join(self.work, f"sv{predictor}-ours.dcm")
            done, message = self.convert(["-t", "jpeg-lossless"], peer, out)
            if not done:
                self.problems.append(f"-t jpeg-lossless of +sv {predictor}: {message}")
                continue
            before = first_frame(peer, os.path.join(self.work, f"sv{predictor}-before.frame"))
            after = first_frame(out, os.path.join(self.work, f"sv{predictor}-after.frame"))
            with open(before, "rb") as a, open(after, "rb") as b:
                same_stream = a.read() == b.read()
            with open(after, "rb") as stream:
                dump = run_input(["jpegdump"], stream.read())
            if same_stream != kept or not re.search(r"PredictorSelection[^=]*= 1\n", dump):
                self.problems.append(f"+sv {predictor}: stream kept {same_stream}, wanted {kept}")
            decoded, complaint = peer_decoded("dcmdjpeg", out,
                                              os.path.join(self.work, f"sv{predictor}-d.dcm"))
            if decoded is None:
                self.problems.append(f"+sv {predictor}: dcmdjpeg cannot decode ours: {complaint}")
            elif self.same(f"+sv {predictor} by dcmdjpeg", stored_values(pydicom.dcmread(decoded)),
                           stored_values(ds)):
                self.notes.append(f"+sv {predictor}: {'kept' if kept else 'coded again'}, exact")


def run_input(command, data):
    process = subprocess.run(command, input=data, capture_output=True, timeout=60)
    return process.stdout.decode("utf-8", "replace") + process.stderr.decode("utf-8", "replace")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[3] == "--generated":
        os.makedirs(sys.argv[2], exist_ok=True)
        check = Generated(Programs(sys.argv[1]), sys.argv[2], "generated", "")
        check.run()
        for note in check.notes:
            print(note)
        for problem in check.problems:
            print("FAIL:", problem)
        sys.exit(1 if check.problems else 0)
    sys.exit(run_file_check(Check, sys.argv))
