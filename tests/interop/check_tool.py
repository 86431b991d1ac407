#!/usr/bin/python3
"""The command-line tool's behaviour: help, exit codes and one-line messages for bad command
lines and unreadable files, and dump lines that agree with dcmdump's on tag, VR and length.

usage: check_tool.py BIN_DIR WORK_DIR TEST_FILES_DIR
"""
import os
import re
import sys

from runner import Programs, crash_of, run

# Files whose dump is compared with dcmdump's, element by element.
DUMPED = ["MR_small.dcm", "CT_small.dcm", "rtplan.dcm", "ExplVR_BigEnd.dcm", "JPEG2000.dcm",
          "test-SR.dcm"]
# "(gggg,eeee) VR value   # length, VM name" in both dumps; dcmdump writes tags in lower case
# and text values as they are, line breaks included.
VALUE_LINE = re.compile(r"^\s*\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\) ([A-Z?]{2}) .*#\s*(\d+|u/l),",
                        re.S)
ELEMENT_START = re.compile(r"^\s*\([0-9a-fA-F]{4},[0-9a-fA-F]{4}\) ")
# What dcmdump shows and the library never keeps: group lengths, data set trailing padding.
DROPPED = re.compile(r"^([0-9A-F]{4},0000|FFFC,FFFC)$")


def command_cases(work, files):
    missing = os.path.join(work, "missing.dcm")
    no_folder = os.path.join(work, "no-such-folder", "out.dcm")
    sample = os.path.join(work, "sample.dcm")
    mr = os.path.join(files, "MR_small.dcm")
    deflated = os.path.join(files, "image_dfl.dcm")
    big_endian = os.path.join(files, "MR_small_bigendian.dcm")
    raw_implicit = os.path.join(files, "rtstruct.dcm")
    french = os.path.join(files, "..", "charset_files", "chrFren.dcm")
    # (arguments, exit status, stream, text that must be in it, one-line message)
    return [
        (["--help"], 0, "stdout", "usage: vtdic COMMAND", False),
        ([], 2, "stderr", "no command", True),
        (["frobnicate"], 2, "stderr", "unknown command 'frobnicate'", True),
        (["dump", "--help"], 0, "stdout", "usage: vtdic dump", False),
        (["convert", "--help"], 0, "stdout", "usage: vtdic convert", False),
        (["sample", "--help"], 0, "stdout", "usage: vtdic sample", False),
        (["dump"], 2, "stderr", "no file given", True),
        (["dump", "--frobnicate", mr], 2, "stderr", "unknown option --frobnicate", True),
        (["dump", missing], 1, "stderr", f"{missing}: cannot load (result 3:", True),
        (["dump", missing, mr], 1, "stdout", "(0010,0010) PN [CompressedSamples^MR1]", False),
        (["dump", mr], 0, "stdout", ": DICOM file, explicit VR little endian\n", False),
        (["dump", deflated], 0, "stdout", ": DICOM file, deflated explicit VR little endian\n",
         False),
        (["dump", big_endian], 0, "stdout", ": DICOM file, explicit VR big endian\n", False),
        (["dump", raw_implicit], 0, "stdout", ": raw data set, implicit VR little endian\n", False),
        (["dump", big_endian], 0, "stdout", "(0028,0010) US 64 ", False),
        (["dump", french], 0, "stdout", "(0010,0010) PN [Buc^Jérôme]", False),
        (["dump", "--raw-text", french], 0, "stdout", "(0010,0010) PN [Buc^J.r.me]", False),
        (["convert", "--utf8", french, sample], 0, "stdout", "", False),
        (["dump", "--raw-text", sample], 0, "stdout", "(0008,0005) CS [ISO_IR 192]", False),
        (["convert", mr], 2, "stderr", "give an input and an output file", True),
        (["convert", "-t", "sideways", mr, sample], 2, "stderr", "unknown value of -t", True),
        (["convert", "-t"], 2, "stderr", "unknown value of -t", True),
        (["convert", missing, sample], 1, "stderr", f"{missing}: cannot load (result 3:", True),
        (["convert", mr, no_folder], 1, "stderr", f"{no_folder}: cannot save (result 3:", True),
        (["sample", "--size", "100", sample], 2, "stderr", "--size takes 64 or 128", True),
        (["sample"], 2, "stderr", "no output file given", True),
        (["sample", "--size", "64", sample], 0, "stdout", "", False),
        (["dump", sample], 0, "stdout", "(0028,0010) US 64 ", False),
    ]


def check_commands(programs, work, files, problems):
    for arguments, status, stream, text, one_line in command_cases(work, files):
        process = run([programs.vtdic] + arguments)
        output = getattr(process, stream).decode("utf-8", "replace")
        label = "vtdic " + " ".join(arguments)
        crash = crash_of(process)
        if crash:
            problems.append(f"{label}: {crash}")
        elif process.returncode != status:
            problems.append(f"{label}: exit status {process.returncode}, expected {status}")
        elif text not in output:
            problems.append(f"{label}: {stream} lacks {text!r}: {output[:300]!r}")
        elif one_line and len(process.stderr.decode().splitlines()) != 1:
            problems.append(f"{label}: expected a one-line message: {process.stderr!r}")


def value_lines(text):
    """(tag, VR, length) of every element that carries a value: not sequences, items,
    delimiters or encapsulated pixel data, whose lengths depend on how they were written."""
    entries = []
    for line in text.splitlines():
        if ELEMENT_START.match(line) or not entries:
            entries.append(line)
        else:
            entries[-1] += "\n" + line
    found = []
    for entry in entries:
        match = VALUE_LINE.match(entry)
        if not match or match.group(4) == "u/l" or match.group(3) == "SQ":
            continue
        tag = match.group(1).upper() + "," + match.group(2).upper()
        if not tag.startswith("FFFE") and not DROPPED.match(tag):
            found.append((tag, match.group(3), int(match.group(4))))
    return found


def check_dumps_against_dcmdump(programs, files, problems):
    for name in DUMPED:
        path = os.path.join(files, name)
        ours = run([programs.vtdic, "dump", path])
        theirs = run(["dcmdump", "-q", "+L", path])
        if ours.returncode != 0 or theirs.returncode != 0:
            problems.append(f"dump {name}: exit {ours.returncode}, dcmdump {theirs.returncode}")
            continue
        peer = value_lines(theirs.stdout.decode("utf-8", "replace"))
        mine = value_lines(ours.stdout.decode("utf-8", "replace"))
        if mine != peer:
            extra = [e for e in mine if e not in peer][:5]
            lacking = [e for e in peer if e not in mine][:5]
            problems.append(f"dump {name} differs from dcmdump in (tag, VR, length): "
                            f"ours only {extra}, dcmdump only {lacking}")
        else:
            print(f"dump {name}: {len(mine)} value lines agree with dcmdump")


def main():
    programs, work, files = Programs(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    problems = []
    check_commands(programs, work, files, problems)
    check_dumps_against_dcmdump(programs, files, problems)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
