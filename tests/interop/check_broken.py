#!/usr/bin/python3
"""Damaged and hostile inputs: every one must end with a result code or a tree, never a crash,
in vtdic_canon and in `vtdic dump` (run this under the sanitizer build too); the dump fails
where the load does; `vtdic convert` agrees with dump: it writes a file only when dump found
the input loaded and complete; and every one ends as expected_broken/<group>.tsv records it: our load's
result code, incomplete flag and tree (element count and digest of vtdic_canon's lines), and the
exit status of `vtdic dump`. A load of a peer file cut inside an element must not look complete
(result 0 without the incomplete flag); where it does today, the line carries KNOWN_FAULT so the
file shows it. Missing or stale lines fail.
With VTDIC_UPDATE_EXPECTATIONS=1 the outcomes are written into the file instead of compared
(not after a crash, which would lose its line):
    VTDIC_UPDATE_EXPECTATIONS=1 ctest --test-dir build/release -R interop.broken

usage: check_broken.py BIN_DIR WORK_DIR TEST_FILES_DIR crafted|FILE
crafted: hand-made bytes; FILE (relative to the test files folder): cuts of that peer file at
many lengths.
"""
import hashlib
import io
import os
import struct
import sys

from pydicom.filereader import data_element_generator

from crafting import (ITEM, ITEM_END, PREAMBLE, SEQ_END, implicit_element, le_element, meta,
                      tag_only)
from runner import Programs, crash_of, run

EXPECTED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expected_broken")
KNOWN_FAULT = "KNOWN_FAULT:complete-load-of-a-cut"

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


def root_ends(data):
    """The lengths at which pydicom's reading of a peer file ends a root-level element (and 0, and
    the end of the preamble and "DICM"): a cut there leaves a shorter well-formed file or
    nothing, a cut elsewhere is inside an element or the preamble."""
    stream = io.BytesIO(data)
    ends = [0, 132 if data[128:132] == b"DICM" else 0]
    stream.seek(ends[-1])
    transfer_syntax = None
    for element in data_element_generator(stream, False, True,
                                          stop_when=lambda tag, vr, length: tag.group != 2):
        ends.append(stream.tell())
        if element.tag == 0x00020010:
            transfer_syntax = element.value.rstrip(b"\0 ").decode()
    stream.seek(ends[-1])
    for _ in data_element_generator(stream, transfer_syntax == "1.2.840.10008.1.2",
                                    transfer_syntax != "1.2.840.10008.1.2.2"):
        ends.append(stream.tell())
    return set(ends)


def truncated(path):
    """label -> (bytes, cut inside an element)."""
    data = open(path, "rb").read()
    lengths = set(range(0, min(len(data), 160), 7))
    lengths |= {len(data) * i // CUTS for i in range(1, CUTS)}
    ends = root_ends(data)
    return {f"{os.path.basename(path)}@{length}": (data[:length], length not in ends)
            for length in sorted(lengths)}


def outcome(programs, path, label, problems):
    """The expectation line of one input: label, result, incomplete, elements, tree digest and
    the dump's exit status (tab-separated); None after a crash."""
    canon = run([programs.canon, "--outcome", path])
    dump = run([programs.vtdic, "dump", path])
    for name, process in (("vtdic_canon", canon), ("vtdic dump", dump)):
        crash = crash_of(process)
        if crash:
            problems.append(f"{label}: {name}: {crash}")
            return None
        if (process.returncode == 1 and b"result" not in process.stderr
                and b"incomplete" not in process.stderr):
            problems.append(f"{label}: {name}: failure without a result code or the word "
                            f"incomplete: {process.stderr!r}")
    head, _, tree = canon.stdout.partition(b"\n")
    fields = dict(field.split("=") for field in head.decode().split())
    elements = tree.count(b"\n")
    digest = hashlib.blake2b(tree, digest_size=8).hexdigest().upper()
    return "\t".join([label, fields["result"], fields["incomplete"], str(elements), digest,
                      str(dump.returncode)])


def convert_agrees_with_dump(programs, work, label, path, dump_status):
    """A cut or damaged input that dump calls incomplete or cannot load is never converted
    silently: convert exits as dump does and writes nothing on failure."""
    out = os.path.join(work, "converted.dcm")
    if os.path.exists(out):
        os.remove(out)
    convert = run([programs.vtdic, "convert", path, out])
    if crash_of(convert):
        return [f"{label}: convert: {crash_of(convert)}"]
    if str(convert.returncode) != dump_status:
        return [f"{label}: convert exits {convert.returncode}, dump {dump_status}: "
                f"{convert.stderr!r}"]
    if (convert.returncode == 0) != os.path.exists(out):
        return [f"{label}: convert exits {convert.returncode} and the output "
                f"{'exists' if os.path.exists(out) else 'is missing'}"]
    return []


def read_expected(table):
    expected = {}
    if os.path.exists(table):
        with open(table, encoding="utf-8") as lines:
            for line in lines:
                if line.strip() and not line.startswith("#"):
                    expected[line.split("\t", 1)[0]] = line.rstrip("\n")
    return expected


def write_expected(table, group, lines):
    os.makedirs(EXPECTED, exist_ok=True)
    with open(table, "w", encoding="utf-8") as out:
        out.write(f"# check_broken.py {group}: label, result, incomplete, elements, tree digest,\n"
                  "# exit status of `vtdic dump`. Regenerate after a deliberate change:\n"
                  "#   VTDIC_UPDATE_EXPECTATIONS=1 ctest --test-dir build/release -R interop.broken\n")
        out.writelines(line + "\n" for line in lines)
    print(f"wrote {len(lines)} expectations to {table}")


def main():
    programs, work, files, group = Programs(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    os.makedirs(work, exist_ok=True)
    if group == "crafted":
        cases = {label: (data, False) for label, data in crafted().items()}
    else:
        cases = truncated(os.path.join(files, group))
    table = os.path.join(EXPECTED, group.replace("/", "_") + ".tsv")
    update = os.environ.get("VTDIC_UPDATE_EXPECTATIONS") == "1"
    expected = read_expected(table)
    problems, lines = [], []
    for label, (data, inside) in cases.items():
        path = os.path.join(work, label.replace("/", "_") + ".dcm")
        with open(path, "wb") as out:
            out.write(data)
        line = outcome(programs, path, label, problems)
        if line is None:
            continue
        result, incomplete, dump_status = (line.split("\t")[index] for index in (1, 2, 5))
        if result != "0" and dump_status != "1":
            problems.append(f"{label}: the load fails with result {result}, the dump exits "
                            f"{dump_status}")
        problems += convert_agrees_with_dump(programs, work, label, path, dump_status)
        if inside and result == "0" and incomplete == "0":
            line += "\t" + KNOWN_FAULT
        lines.append(line)
        if update:
            continue
        wanted = expected.pop(label, None)
        if wanted is None:
            problems.append(f"{label}: no expectation in {table}; it ends in\n  {line}")
        elif wanted != line:
            problems.append(f"{label}: expected\n  {wanted}\ngot\n  {line}")
    if update and not problems:
        write_expected(table, group, lines)
    else:
        problems += [f"expectation for an input that is not there: {line}"
                     for line in expected.values()]
    faults = sum(line.endswith(KNOWN_FAULT) for line in lines)
    print(f"{len(cases)} inputs, {faults} cut inside an element loaded as complete")
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
