#!/usr/bin/python3
"""Text in every character set, on one of pydicom's charset files.

Reading: our UTF-8 value of every text element (vtdic_text) equals pydicom's decoded value.
Converting: `vtdic convert --utf8` writes a file that dcmdump reads (exit status 0), whose every
(0008,0005) pydicom reads as ISO_IR 192, and whose text values pydicom reads as the same text as
the original's.

Values are compared in pydicom's form: multiple values apart, each without trailing spaces and
NULs, person names without trailing empty component groups.

usage: check_charset.py BIN_DIR WORK_DIR CHARSET_FILES_DIR FILE
"""
import os
import sys

import pydicom

from runner import Programs, crash_of, lines, run

TEXT_VRS = {"SH", "LO", "ST", "LT", "UT", "PN", "UC"}
SINGLE_TEXT_VRS = {"ST", "LT", "UT"}
SPECIFIC_CHARACTER_SET = 0x00080005


def normal(vr, text):
    """A value's text in pydicom's form: a list of its values."""
    parts = [text] if vr in SINGLE_TEXT_VRS else text.split("\\")
    parts = [part.rstrip("\0 ") for part in parts]
    if vr == "PN":
        parts = [part.rstrip("=") for part in parts]
    return parts


def pydicom_texts(path):
    """{path: (VR, values)} of every text element pydicom reads, and the (0008,0005) values."""
    texts, charsets = {}, []

    def walk(dataset, prefix):
        for element in dataset:
            here = f"{prefix}{element.tag.group:04X},{element.tag.element:04X}"
            if element.VR == "SQ":
                for index, item in enumerate(element.value):
                    walk(item, f"{here}/{index}/")
            elif element.tag == SPECIFIC_CHARACTER_SET:
                charsets.append(element.value)
            elif element.VR in TEXT_VRS:
                value = element.value
                if value is None:
                    values = [""]
                elif isinstance(value, (list, pydicom.multival.MultiValue)):
                    values = [str(v) for v in value]
                else:
                    values = [str(value)]
                texts[here] = (element.VR, normal(element.VR, "\\".join(values)))
    walk(pydicom.dcmread(path), "")
    return texts, charsets


def our_texts(programs, path, problems):
    process = run([programs.text, path])
    crash = crash_of(process)
    if crash or process.returncode != 0:
        problems.append(f"vtdic_text {path}: {crash or process.stderr.decode().strip()}")
        return {}
    texts = {}
    for line in lines(process):
        where, vr, hex_text = (line.split(" ") + [""])[:3]
        texts[where] = (vr, None if vr == "UN" else
                        normal(vr, bytes.fromhex(hex_text).decode("utf-8")))
    return texts


def compare(label, ours, theirs, problems):
    """Every text element pydicom reads must be ours too, with the same text, except private
    elements of implicit VR files whose VR only pydicom's private dictionary knows."""
    for where, (vr, values) in sorted(theirs.items()):
        mine = ours.get(where)
        if mine and mine[0] == "UN" and int(where.split("/")[-1][:4], 16) % 2:
            continue  # a private tag of an implicit VR file that pydicom's dictionary knows
        if mine is None:
            problems.append(f"{label}: {where} {vr} {values!r} missing from ours")
        elif mine[1] != values:
            problems.append(f"{label}: {where} {vr}: ours {mine[1]!r}, pydicom {values!r}")


def main():
    bin_dir, work, files, name = sys.argv[1:5]
    programs = Programs(bin_dir)
    programs.text = os.path.join(bin_dir, "vtdic_text")
    os.makedirs(work, exist_ok=True)
    source = os.path.join(files, name)
    problems = []

    theirs, _ = pydicom_texts(source)
    ours = our_texts(programs, source, problems)
    if not theirs:
        problems.append(f"{name}: pydicom read no text element")
    compare(f"{name} read", ours, theirs, problems)

    converted = os.path.join(work, name)
    process = run([programs.vtdic, "convert", "--utf8", source, converted])
    crash = crash_of(process)
    if crash or process.returncode != 0:
        problems.append(f"vtdic convert --utf8 {name}: {crash or process.stderr.decode().strip()}")
    else:
        dump = run(["dcmdump", "-q", converted])
        if dump.returncode != 0:
            problems.append(f"dcmdump -q {converted}: exit status {dump.returncode}: "
                            f"{dump.stderr.decode('utf-8', 'replace')[:500]}")
        back, charsets = pydicom_texts(converted)
        if any(charset != "ISO_IR 192" for charset in charsets):
            problems.append(f"{name} converted: (0008,0005) values {charsets!r}")
        compare(f"{name} converted, read by pydicom", back, theirs, problems)
        compare(f"{name} converted, read by us", our_texts(programs, converted, problems),
                theirs, problems)

    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print(f"{name}: {len(theirs)} text elements agree, read and converted")


if __name__ == "__main__":
    main()
