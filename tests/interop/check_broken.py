#!/usr/bin/python3
"""Damaged and hostile inputs: every one must end with a result code or a tree, never a crash,
in vtdic_canon and in `vtdic dump` (run this under the sanitizer build too). `vtdic convert`
must agree with dump: it writes a file only when dump found the input loaded and complete.

usage: check_broken.py BIN_DIR WORK_DIR TEST_FILES_DIR crafted|FILE
crafted: hand-made bytes; FILE (relative to the test files folder): cuts of that peer file at
many lengths.
"""
import os
import struct
import sys

from crafting import (ITEM, ITEM_END, PREAMBLE, SEQ_END, implicit_element, le_element, meta,
                      tag_only)
from runner import Programs, crash_of, run

CUTS = 24  # per file, spread over its length, plus the first bytes one by one


def nested(depth):
    """depth sequences of undefined length, each in an item of the one above."""
    opening = (le_element(0x0008, 0x1115, b"SQ", b"", 0xFFFFFFFF) + tag_only(ITEM, 0xFFFFFFFF))
    closing = tag_only(ITEM_END, 0) + tag_only(SEQ_END, 0)
    return meta() + opening * depth + le_element(0x0010, 0x0010, b"PN", b"DEEP") + closing * depth


def crafted():
    name = le_element(0x0010, 0x0010, b"PN", b"DOE^JOHN")
    patient_id = le_element(0x0010, 0x0020, b"LO", b"ID01")
    pixels = le_element(0x7FE0, 0x0010, b"OW", b"\1\0" * 8)
    return {
        "empty": b"",
        "one-byte": b"\x08",
        "preamble-only": PREAMBLE,
        "dicm-no-preamble": b"DICM" + name,
        "stray-sequence-delimiter": meta() + tag_only(SEQ_END, 0) + name + pixels,
        "stray-item-at-root": meta() + tag_only(ITEM, 8) + b"\0" * 8 + name,
        "length-past-end": meta() + le_element(0x0010, 0x0010, b"PN", b"DOE", 0xFFF0),
        "huge-long-length": meta() + le_element(0x7FE0, 0x0010, b"OB", b"\0" * 4, 0xFFFFFFF0),
        "length-over-2-gib": meta() + le_element(0x0009, 0x0010, b"UN", b"\0" * 4, 0x80000004)
                             + name,
        "odd-lengths": meta() + b"".join(le_element(0x0010, 0x1000 + 2 * i, b"LO", b"ABC")
                                         for i in range(60)),
        "unknown-vr": meta() + le_element(0x0010, 0x0010, b"ZZ", b"DOE^JOHN") + patient_id,
        "item-overruns-sequence": meta() + le_element(0x0008, 0x1115, b"SQ", b"", 16)
                                  + tag_only(ITEM, 40) + name + patient_id,
        "undefined-length-un": meta() + le_element(0x0009, 0x1010, b"UN", b"", 0xFFFFFFFF)
                               + tag_only(ITEM, 0xFFFFFFFF) + implicit_element(0x0010, 0x0010, b"X")
                               + tag_only(ITEM_END, 0) + tag_only(SEQ_END, 0) + name,
        "private-ob-undefined-no-delimiter": meta() + le_element(0x0009, 0x1010, b"OB", b"",
                                                                0xFFFFFFFF) + b"\x55" * 64,
        "encapsulated-garbage": meta(b"1.2.840.10008.1.2.4.50\0")
                                + le_element(0x7FE0, 0x0010, b"OB", b"", 0xFFFFFFFF)
                                + tag_only(ITEM, 0) + name + tag_only(SEQ_END, 0),
        "fragment-past-end": meta(b"1.2.840.10008.1.2.4.50\0")
                             + le_element(0x7FE0, 0x0010, b"OB", b"", 0xFFFFFFFF)
                             + tag_only(ITEM, 0x7FFFFFFE) + b"\xff\xd8",
        "meta-length-lies": PREAMBLE + le_element(2, 0, b"UL", struct.pack("<I", 0xFFFFFFF0))
                            + le_element(2, 0x0010, b"UI", b"1.2.840.10008.1.2\0") + name,
        "transfer-syntax-too-long": meta(b"1.2." * 100) + name,
        "directory-offset-short": meta() + le_element(0x0004, 0x1200, b"UL", b"")
                                  + le_element(0x0004, 0x1202, b"UL", b"\1\0"),
        "nested-200": nested(200),
        "nested-20000": nested(20000),
        "raw-implicit-garbage": bytes(range(256)) * 4,
    }


def truncated(path):
    data = open(path, "rb").read()
    lengths = set(range(0, min(len(data), 160), 7))
    lengths |= {len(data) * i // CUTS for i in range(1, CUTS)}
    return {f"{os.path.basename(path)}@{length}": data[:length] for length in sorted(lengths)}


def convert_agrees_with_dump(programs, work, label, path):
    """A cut or damaged input that dump calls incomplete or cannot load is never converted
    silently: convert exits as dump does and writes nothing on failure."""
    out = os.path.join(work, "converted.dcm")
    if os.path.exists(out):
        os.remove(out)
    dump = run([programs.vtdic, "dump", path])
    convert = run([programs.vtdic, "convert", path, out])
    if crash_of(convert):
        return [f"{label}: convert: {crash_of(convert)}"]
    if convert.returncode != dump.returncode:
        return [f"{label}: convert exits {convert.returncode}, dump {dump.returncode}: "
                f"{convert.stderr!r}"]
    if (convert.returncode == 0) != os.path.exists(out):
        return [f"{label}: convert exits {convert.returncode} and the output "
                f"{'exists' if os.path.exists(out) else 'is missing'}"]
    return []


def main():
    programs, work, files, group = Programs(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    os.makedirs(work, exist_ok=True)
    cases = crafted() if group == "crafted" else truncated(os.path.join(files, group))
    problems, loaded, refused = [], 0, 0
    for label, data in cases.items():
        path = os.path.join(work, label.replace("/", "_") + ".dcm")
        with open(path, "wb") as out:
            out.write(data)
        for command in ([programs.canon, path], [programs.vtdic, "dump", path]):
            process = run(command)
            crash = crash_of(process)
            if crash:
                problems.append(f"{label}: {os.path.basename(command[0])}: {crash}")
            elif (process.returncode == 1 and b"result" not in process.stderr
                  and b"incomplete" not in process.stderr):
                problems.append(f"{label}: failure without a result code or the word "
                                f"incomplete: {process.stderr!r}")
            elif command[0] == programs.canon:
                loaded += process.returncode == 0
                refused += process.returncode != 0
                if group == "crafted":
                    outcome = ("tree of %d elements" % len(process.stdout.splitlines())
                               if process.returncode == 0 else process.stderr.decode().strip())
                    print(f"{label}: {outcome}")
        problems += convert_agrees_with_dump(programs, work, label, path)
    print(f"{len(cases)} inputs: {loaded} loaded, {refused} refused with a result code")
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
