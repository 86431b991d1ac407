#!/usr/bin/python3
"""The dump's sequence and item lengths and its warnings: containers show the length they have
in the file, as dcmdump does (u/l only when undefined), and the reader's repairs are reported on
standard error in "W:" lines, which -q silences.

usage: check_dump.py BIN_DIR WORK_DIR TEST_FILES_DIR
"""
import os
import re
import struct
import sys

from runner import Programs, crash_of, run

# Files with sequences and items of defined and undefined length, nested, private and in
# big endian.
LENGTH_FILES = ["rtplan.dcm", "rtstruct.dcm", "rtdose.dcm", "nested_priv_SQ.dcm", "test-SR.dcm",
                "reportsi.dcm", "waveform_ecg.dcm", "dicomdirtests/DICOMDIR", "UN_sequence.dcm"]
# A sequence line or an item line of a data set (not a fragment: dcmdump shows those as "pi").
CONTAINER = re.compile(r"^\s*\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\) (SQ|na) .*#\s*(\d+|u/l),")


def containers(text):
    found = []
    for line in text.splitlines():
        match = CONTAINER.match(line)
        if match and not match.group(1).upper() + match.group(2).upper() in ("FFFEE00D", "FFFEE0DD"):
            found.append((match.group(1).upper() + "," + match.group(2).upper(), match.group(4)))
    return found


def check_lengths(programs, files, problems):
    for name in LENGTH_FILES:
        path = os.path.join(files, name)
        ours = run([programs.vtdic, "dump", "-q", path])
        theirs = run(["dcmdump", "-q", path])
        crash = crash_of(ours)
        if crash or ours.returncode != 0 or theirs.returncode != 0:
            problems.append(f"dump {name}: {crash or ''} exit {ours.returncode}, dcmdump {theirs.returncode}")
            continue
        mine = containers(ours.stdout.decode("utf-8", "replace"))
        peer = containers(theirs.stdout.decode("utf-8", "replace"))
        if not peer:
            problems.append(f"dump {name}: dcmdump shows no sequence: the file proves nothing")
        elif mine != peer:
            at = next((i for i, (a, b) in enumerate(zip(mine, peer)) if a != b), min(len(mine), len(peer)))
            problems.append(f"dump {name}: sequence and item lengths differ from dcmdump's at {at}: "
                            f"ours {mine[at:at + 3]}, dcmdump {peer[at:at + 3]} "
                            f"({len(mine)} and {len(peer)} containers)")
        else:
            print(f"dump {name}: {len(mine)} sequence and item lengths agree with dcmdump")


# ---------------------------------------------------------------- crafted inputs

def element(group, number, vr, value):
    """Explicit VR little endian."""
    if vr in ("OB", "OW", "SQ", "UN", "UT"):
        return struct.pack("<HH2sHI", group, number, vr.encode(), 0, len(value)) + value
    return struct.pack("<HH2sH", group, number, vr.encode(), len(value)) + value


def undefined(group, number, vr):
    return struct.pack("<HH2sHI", group, number, vr.encode(), 0, 0xFFFFFFFF)


def implicit_item(content):
    return struct.pack("<HHI", 0xFFFE, 0xE000, 0xFFFFFFFF) + content + \
        struct.pack("<HHI", 0xFFFE, 0xE00D, 0)


SEQUENCE_END = struct.pack("<HHI", 0xFFFE, 0xE0DD, 0)
NAME_AND_ID = element(0x0010, 0x0010, "PN", b"DOE^J ") + element(0x0010, 0x0020, "LO", b"ID42")


def file_of(data_set):
    uid = b"1.2.840.10008.1.2.1\0"
    meta = element(0x0002, 0x0010, "UI", uid)
    return b"\0" * 128 + b"DICM" + element(0x0002, 0x0000, "UL", struct.pack("<I", len(meta))) + \
        meta + data_set


def many_elements():
    return b"".join(element(0x0009, 0x1001 + i, "LO", b"VALUE ") for i in range(10)) + NAME_AND_ID


# (name, bytes, words every warning line must hold, in order; empty: no warning)
WARNING_CASES = [
    ("clean", file_of(NAME_AND_ID), []),
    ("duplicate", file_of(element(0x0008, 0x0060, "CS", b"OT") + element(0x0008, 0x0060, "CS", b"MR")
                          + NAME_AND_ID), [["(0008,0060)", "dropped"]]),
    ("odd length", file_of(element(0x0008, 0x0060, "CS", b"ABC") + NAME_AND_ID),
     [["(0008,0060)", "odd length"]]),
    ("UN of undefined length", file_of(
        undefined(0x0009, 0x1010, "UN") + implicit_item(
            struct.pack("<HHI", 0x0008, 0x1150, 4) + b"1.2\0") + SEQUENCE_END + NAME_AND_ID),
     [["(0009,1010)", "UN", "sequence"]]),
    ("damage after the pixel data", file_of(
        many_elements() + undefined(0x7FE0, 0x0010, "OB") + struct.pack("<HHI", 0xFFFE, 0xE000, 0)
        + element(0x0008, 0x0060, "CS", b"OT")), [["pixel data", "left out"]]),
]


def check_warnings(programs, work, problems):
    for name, data, expected in WARNING_CASES:
        path = os.path.join(work, name.replace(" ", "_") + ".dcm")
        with open(path, "wb") as out:
            out.write(data)
        loud = run([programs.vtdic, "dump", path])
        quiet = run([programs.vtdic, "dump", "-q", path])
        crash = crash_of(loud) or crash_of(quiet)
        if crash:
            problems.append(f"warnings {name}: {crash}")
            continue
        warnings = [line for line in loud.stderr.decode().splitlines() if line.startswith("W: ")]
        matched = len(warnings) == len(expected) and all(
            all(word in line for word in words) for line, words in zip(warnings, expected))
        if not matched:
            problems.append(f"warnings {name}: {warnings}, expected lines with {expected}")
        elif any(line.startswith("W: ") for line in quiet.stderr.decode().splitlines()):
            problems.append(f"warnings {name}: -q still prints {quiet.stderr.decode()!r}")
        elif quiet.returncode != loud.returncode or quiet.stderr.decode() != "".join(
                line + "\n" for line in loud.stderr.decode().splitlines()
                if not line.startswith("W: ")):
            problems.append(f"warnings {name}: -q changes more than the warnings: "
                            f"{quiet.stderr.decode()!r}, exit {quiet.returncode}")
        elif loud.stdout != quiet.stdout:
            problems.append(f"warnings {name}: -q changes the dump itself")
        else:
            print(f"warnings {name}: {len(warnings)} as expected, none with -q (other messages kept)")


def main():
    programs, work, files = Programs(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    problems = []
    check_lengths(programs, files, problems)
    check_warnings(programs, work, problems)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
