#!/usr/bin/python3
"""Byte-for-byte comparison of our writer with dcmconv: the same peer-written input written by
both as a raw data set (no preamble, no meta group) in one encoding must give identical files.
Compressed inputs are never written raw (a raw data set names no transfer syntax): both write
DICOM files and the bytes after the meta group must be identical.

The input is first written by dcmtk itself (dcmodify, in its own transfer syntax) without its
data set trailing padding (FFFC,FFFC), which our tree never keeps and dcmconv copies.

usage: check_bytes.py BIN_DIR WORK_DIR TEST_FILES_DIR INPUT MODE
"""
import os
import shutil
import sys

from runner import Programs, crash_of, run

# mode: (our convert options, dcmconv options). The "encapsulated" modes keep the input's
# compressed transfer syntax, which both writers always write in explicit VR little endian, in
# a DICOM file.
MODES = {
    "explicit": (["--raw", "-t", "explicit"], ["-F", "+te", "-e", "-g"]),
    "defined-lengths": (["--raw", "-t", "explicit", "--defined-lengths"],
                        ["-F", "+te", "+e", "-g"]),
    "group-lengths": (["--raw", "-t", "explicit", "--group-lengths"], ["-F", "+te", "-e", "+g"]),
    "implicit": (["--raw", "-t", "implicit"], ["-F", "+ti", "-e", "-g"]),
    "big-endian": (["--raw", "-t", "big-endian"], ["-F", "+tb", "-e", "-g"]),
    "encapsulated": ([], ["-e", "-g"]),
    "encapsulated-defined-lengths": (["--defined-lengths"], ["+e", "-g"]),
    "encapsulated-group-lengths": (["--group-lengths"], ["-e", "+g"]),
}
META_GROUP_LENGTH_AT = 128 + 4 + 8  # preamble, "DICM", the header of (0002,0000)


def data_set(data, mode):
    """The bytes of the data set: after the meta group of a DICOM file."""
    if not mode.startswith("encapsulated"):
        return data
    if data[128:132] != b"DICM":
        raise ValueError("not a DICOM file")
    meta_length = int.from_bytes(data[META_GROUP_LENGTH_AT:META_GROUP_LENGTH_AT + 4], "little")
    return data[META_GROUP_LENGTH_AT + 4 + meta_length:]


def first_difference(ours, theirs):
    for offset, (a, b) in enumerate(zip(ours, theirs)):
        if a != b:
            return offset
    return min(len(ours), len(theirs))


def main():
    programs, work, files, name, mode = Programs(sys.argv[1]), *sys.argv[2:6]
    os.makedirs(work, exist_ok=True)
    source = os.path.join(work, "input.dcm")
    shutil.copyfile(os.path.join(files, name), source)
    prepared = run(["dcmodify", "-nb", "-imt", "-ea", "(fffc,fffc)", source])
    if prepared.returncode != 0:
        print("FAIL: dcmodify:", prepared.stderr.decode().strip())
        return 1
    ours_path, ref_path = os.path.join(work, "ours.dcm"), os.path.join(work, "dcmconv.dcm")
    ours_options, dcmconv_options = MODES[mode]
    process = run([programs.vtdic, "convert"] + ours_options + [source, ours_path])
    if crash_of(process) or process.returncode != 0:
        print("FAIL: convert:", crash_of(process) or process.stderr.decode().strip())
        return 1
    reference = run(["dcmconv"] + dcmconv_options + [source, ref_path])
    if reference.returncode != 0:
        print("FAIL: dcmconv:", reference.stderr.decode().strip())
        return 1
    ours = data_set(open(ours_path, "rb").read(), mode)
    theirs = data_set(open(ref_path, "rb").read(), mode)
    if ours != theirs:
        at = first_difference(ours, theirs)
        print(f"FAIL: {name} {mode}: {len(ours)} bytes, dcmconv {len(theirs)}; first difference "
              f"at byte {at}: ours {ours[at:at + 16].hex()} dcmconv {theirs[at:at + 16].hex()}")
        return 1
    print(f"{name} {mode}: {len(ours)} bytes, identical to dcmconv {' '.join(dcmconv_options)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
