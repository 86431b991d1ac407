#!/usr/bin/python3
"""Interop test of one input file.

Reading: when pydicom reads the file, our element tree (vtdic_canon) must equal pydicom's
(pydicom_canon), up to the deliberate differences of expected_differences.tsv; when pydicom
cannot read it, our load must end with a result code or a tree, never a crash.
Writing: the tree saved in every encoding must be read by `dcmdump -q` with exit status 0 and
by pydicom to the same canonical form as our tree. Compressed pixel data is written here in its
own transfer syntax only (its decoding into the native encodings is check_transcode.py's), a
DICOMDIR in explicit VR little endian only, an incomplete input (cut or damaged) only with
--allow-incomplete: the tool refuses the rest, and the test checks that it does.

usage: check_file.py BIN_DIR WORK_DIR TEST_FILES_DIR FILE
"""
import os
import re
import sys

import expectations
import pydicom_canon
from runner import crash_of, lines, run, run_file_check

# (name, convert options, raw data set)
ENCODINGS = [
    ("implicit", ["--part10", "-t", "implicit"], False),
    ("explicit", ["--part10", "-t", "explicit"], False),
    ("big-endian", ["--part10", "-t", "big-endian"], False),
    ("deflate", ["--part10", "-t", "deflate"], False),
    ("raw", ["--raw", "-t", "explicit"], True),
]
# A compressed input's own transfer syntax, the only one it is written in.
OWN_ENCODING = ("own", ["--part10"], False)
# The first line of our dump names the compression after the encoding.
COMPRESSED = re.compile(r"^# .*: (DICOM file|raw data set), [^,]*endian, .+$")
# A DICOMDIR, even one without records: its SOP class, or a directory record sequence.
DIRECTORY_MARK = re.compile(r"^\(0002,0002\) UI \[1\.2\.840\.10008\.1\.3\.10\]|^\(0004,1220\) SQ",
                            re.M)
TRANSFER_SYNTAX = "0002,0010"
# The meta elements the writer fills itself in a DICOM file (checked by check_meta): the
# version, the media storage UIDs from the data set and the implementation's own.
VOUCHED_META = {TRANSFER_SYNTAX, "0002,0001", "0002,0002", "0002,0003", "0002,0012", "0002,0013"}
UID_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "include",
                          "vtdic", "uid.h")
RAW_ENCODING = (False, True)  # the raw output: explicit VR little endian
# Directory elements whose values are file offsets of records: the writer computes them for the
# layout it writes, so they are compared as the records they point to.
LINK_TAGS = {"0004,1200", "0004,1202", "0004,1400", "0004,1420", "0004,1504"}


def without_meta(canonical, everything):
    """Drops the meta lines the writer fills itself, or with everything the whole meta group (a
    raw data set has none)."""
    return [line for line in canonical
            if not (line.startswith("0 0002,") and (everything or line[2:11] in VOUCHED_META))]


def implementation():
    """Our Implementation Class UID and Version Name, as the library's header defines them."""
    with open(UID_HEADER) as header:
        text = header.read()
    uid = re.search(r'VTDIC_IMPLEMENTATION_CLASS_UID "([^"]+)"', text).group(1)
    name = re.search(r'VTDIC_IMPLEMENTATION_VERSION_NAME "([^"]+)"', text).group(1)
    return uid, name


def check_meta(source, written):
    """Problems with the meta group of a written DICOM file: it must be complete, name the data
    set's SOP class and instance, our implementation, and keep the source's AE title."""
    problems = []
    meta = written.file_meta
    uid, name = implementation()
    wanted = {
        "FileMetaInformationVersion": b"\x00\x01",
        "MediaStorageSOPClassUID": source.get("SOPClassUID"),
        "MediaStorageSOPInstanceUID": source.get("SOPInstanceUID"),
        "ImplementationClassUID": uid,
        "ImplementationVersionName": name,
        "SourceApplicationEntityTitle": source.file_meta.get("SourceApplicationEntityTitle")
        if hasattr(source, "file_meta") else None,
    }
    for keyword, value in wanted.items():
        if value is not None and meta.get(keyword) != value:
            problems.append(f"meta {keyword}: {meta.get(keyword)!r}, wanted {value!r}")
    if "TransferSyntaxUID" not in meta:
        problems.append("meta TransferSyntaxUID missing")
    return problems


def records_linked(canonical, offsets):
    """The lines with every directory link shown as the index of the record it points to."""
    out = []
    for line in canonical:
        level, tag, rest = expectations.split(line)
        vr, _, payload = rest.partition(" ")
        if tag in LINK_TAGS and payload.startswith("len=4 hex:"):
            offset = int.from_bytes(bytes.fromhex(payload[len("len=4 hex:"):]), "little")
            target = "none" if offset == 0 else offsets.get(offset, f"nothing at {offset}")
            line = f"{level} {tag} {vr} record={target}"
        out.append(line)
    return out


class Check:
    def __init__(self, programs, work, name, path):
        self.programs, self.work, self.name, self.path = programs, work, name, path
        self.table = expectations.load(name)
        self.force = any(e.kind == "force" for e in self.table)
        self.problems, self.notes = [], []
        self.allowance = []  # --allow-incomplete for an input the tool finds incomplete

    def ours(self, path, as_bytes=False):
        """Our canonical lines of a file, or None (with the problem recorded)."""
        process = run([self.programs.canon] + (["--bytes"] if as_bytes else []) + [path])
        crash = crash_of(process)
        if crash:
            self.problems.append(f"vtdic_canon {path}: {crash}")
            return None
        if process.returncode != 0:
            self.problems.append(f"vtdic_canon {path}: {process.stderr.decode().strip()}")
            return None
        return lines(process)

    def compare(self, ours, theirs, scope, label):
        problems, notes = expectations.compare(ours, theirs, self.table, scope, label)
        self.problems += problems
        self.notes += notes
        return not problems

    def unreadable(self):
        """pydicom cannot read the file: ours must not crash, and a failure must be a result."""
        process = run([self.programs.canon, self.path])
        crash = crash_of(process)
        if crash:
            self.problems.append(f"vtdic_canon: {crash}")
        elif process.returncode == 0:
            self.notes.append(f"pydicom cannot read it; ours loads {len(lines(process))} elements")
        else:
            self.notes.append(f"pydicom cannot read it; ours: {process.stderr.decode().strip()}")

    def read(self):
        ours = self.ours(self.path)
        if ours is None:
            return None
        theirs = pydicom_canon.canonical(self.path, self.force)
        if self.compare(ours, theirs, "read", self.name):
            self.notes.append(f"read: {len(ours)} elements equal pydicom's")
        return ours

    def write(self, tree, as_bytes_tree, encoding, options, raw):
        out = os.path.join(self.work, f"{encoding}.dcm")
        process = run([self.programs.vtdic, "convert"] + self.allowance + options
                      + [self.path, out])
        crash = crash_of(process)
        if crash or process.returncode != 0:
            self.problems.append(f"convert to {encoding}: {crash or process.stderr.decode().strip()}")
            return
        dcmdump = run(["dcmdump", "-q", out])
        if dcmdump.returncode != 0:
            self.problems.append(f"dcmdump -q {encoding} output: exit {dcmdump.returncode} "
                                 f"{dcmdump.stderr.decode().strip()[:500]}")
        raw_encoding = RAW_ENCODING if raw else None
        try:
            written_implicit = pydicom_canon.read(out, raw_encoding=raw_encoding).is_implicit_VR
            theirs = pydicom_canon.canonical(out, as_bytes=written_implicit,
                                             raw_encoding=raw_encoding)
            theirs = records_linked(theirs, pydicom_canon.record_offsets(out, False, raw_encoding))
        except Exception as error:  # pydicom's failure is the finding
            self.problems.append(f"pydicom cannot read the {encoding} output: {error!r}")
            return
        if not raw:
            self.problems += [f"{encoding} output: {problem}" for problem in check_meta(
                pydicom_canon.read(self.path, force=self.force), pydicom_canon.read(out))]
        ours = records_linked(as_bytes_tree if written_implicit else tree,
                              pydicom_canon.record_offsets(self.path, self.force))
        if self.compare(without_meta(ours, raw), without_meta(theirs, raw),
                        f"write-{encoding}", f"{self.name} as {encoding}"):
            self.notes.append(f"write {encoding}: dcmdump reads it, pydicom reads our tree")

    def run(self):
        if not self.force and not pydicom_canon.reads_strictly(self.path):
            self.unreadable()
            return
        tree = self.read()
        if tree is None:
            return
        as_bytes_tree = self.ours(self.path, as_bytes=True)
        if as_bytes_tree is None:
            return
        dump = run([self.programs.vtdic, "dump", self.path])
        dumped = dump.stdout.decode("utf-8", "replace")
        compressed = bool(COMPRESSED.match(lines(dump)[0] if lines(dump) else ""))
        directory = (bool(pydicom_canon.record_offsets(self.path, self.force))
                     or DIRECTORY_MARK.search(dumped) is not None)
        if dump.returncode == 1 and b"incomplete" in dump.stderr:
            self.refused("incomplete", ["-t", "explicit"])
            self.allowance = ["--allow-incomplete"]
        for encoding, options, raw in ENCODINGS:
            if compressed:
                continue  # decoded frames change the tree: check_transcode.py compares them
            if directory and encoding not in ("explicit", "raw"):
                # A DICOMDIR is explicit VR little endian by definition.
                self.refused(encoding, options)
            else:
                self.write(tree, as_bytes_tree, encoding, options, raw)
        if compressed:
            self.write(tree, as_bytes_tree, *OWN_ENCODING)

    def refused(self, encoding, options):
        out = os.path.join(self.work, f"{encoding}.dcm")
        if os.path.exists(out):
            os.remove(out)
        process = run([self.programs.vtdic, "convert"] + self.allowance + options
                      + [self.path, out])
        if crash_of(process) or process.returncode != 1 or os.path.exists(out):
            self.problems.append(f"convert to {encoding}: exit {process.returncode}, expected "
                                 f"a refusal: {process.stderr.decode().strip()}")
        else:
            self.notes.append(f"write {encoding}: refused ({process.stderr.decode().strip()})")


if __name__ == "__main__":
    sys.exit(run_file_check(Check, sys.argv))
