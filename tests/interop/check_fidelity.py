#!/usr/bin/python3
"""What `vtdic convert` to explicit VR makes of one installed sample file, checked against the
peers:
- every element keeps the VR that dcmconv gives it (dcmconv writing the same explicit VR
  syntax), and no element is lost or added;
- dciodvfy reports no error in our output that it does not report in the input (meta group
  included);
- our dump of the output, and of the input when dcmdump reads it, agrees with dcmdump's on
  every element: VR, value (formatting aside), value multiplicity and length.
Compressed inputs are written in their own transfer syntax (their decoding is
check_transcode.py's).
Differences are allowed only as rows of expected_differences.tsv (scopes "dcmconv",
"dciodvfy", "dump", "dump-input"); failures of ours that a change in flight mends are rows of pending.tsv.
A row that is not needed fails the test, so both tables stay true.

usage: check_fidelity.py BIN_DIR WORK_DIR TEST_FILES_DIR FILE
"""
import os
import re
import struct
import sys

import expectations
import pydicom_canon
from runner import crash_of, lines, run, run_file_check

# "(gggg,eeee) VR value   # length, VM name" in both dumps, indented two spaces a level.
LINE = re.compile(r"^( *)\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\) ([A-Za-z?]{2}) (.*?)\s*"
                  r"#\s*(\d+|u/l),\s*(\d+)", re.S)
ELEMENT_START = re.compile(r"^\s*\([0-9a-fA-F]{4},[0-9a-fA-F]{4}\) ")
# Group lengths, delimiters and data set trailing padding: ours never keeps or shows them as
# elements of their own, dcmconv keeps the input's.
NOT_COMPARED = re.compile(r"^([0-9A-F]{4},0000|FFFC,FFFC|FFFE,E00D|FFFE,E0DD)$")
COMPRESSED = re.compile(r"^# .*: (DICOM file|raw data set), [^,]*endian, .+$")
NUMBER_VRS = {"US", "SS", "UL", "SL", "FL", "FD"}
TEXT_VRS = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM", "UC",
            "UI", "UR", "UT"}
DCIODVFY_ERROR = re.compile(r"^Error - (.*)$")
# dcmdump counts an empty value of these VRs as one value; ours, as the standard, as none.
BYTE_VRS = {"OB", "OD", "OF", "OL", "OV", "OW", "UN"}
# dcmdump's pseudo VRs: "up" for a UL that holds a file offset, "??" for an implicit VR
# element its dictionary does not know (ours says UN), "pi" for a fragment (an item of
# encapsulated pixel data: bytes, whatever VR the pixel data has).
PSEUDO_VRS = {"up": "UL", "??": "UN"}
SCOPES = ("dcmconv", "dciodvfy", "dump", "dump-input")


class Entry:
    """One element line of a dump."""

    def __init__(self, depth, tag, vr, value, length, vm):
        self.depth, self.tag, self.vr, self.value = depth, tag, vr, value
        self.length, self.vm = length, vm

    def container(self):
        """A sequence, an item or encapsulated pixel data: its line holds no value."""
        return (self.length == "u/l" or self.vr in ("SQ", "na")
                or (self.tag == "FFFE,E000" and self.value.startswith("(")))


def entries(text):
    """{path: Entry} of a dump; a path is the chain of (tag, occurrence) from the root."""
    joined = []
    for line in text.split("\n"):  # a text value's own line breaks and returns stay
        if ELEMENT_START.match(line):
            joined.append(line)
        elif joined and not line.startswith("#") and line.strip():
            joined[-1] += "\n" + line  # a text value with a line break
    found, stack = {}, []
    for line in joined:
        match = LINE.match(line)
        if not match:
            continue
        indent, group, element, vr, value, length, vm = match.groups()
        depth = len(indent) // 2
        tag = f"{group.upper()},{element.upper()}"
        del stack[depth:]
        parent = tuple(stack)
        occurrence = sum(1 for path in found if path[:-1] == parent and path[-1][0] == tag)
        path = parent + ((tag, occurrence),)
        stack.append((tag, occurrence))
        if not NOT_COMPARED.match(tag):
            found[path] = Entry(depth, tag, PSEUDO_VRS.get(vr, vr), value, length, int(vm))
    return found


def shown(path):
    return "/".join(f"{tag}" + (f"[{n}]" if n else "") for tag, n in path)


def convert_options(compressed):
    return ["--part10"] + ([] if compressed else ["-t", "explicit"])


def dcmconv_options(compressed):
    return ["+F"] + ([] if compressed else ["+te"])


def text_value(value):
    """(text, cut): a dumped value without its brackets, trailing padding and cut mark, with
    what is not printable shown as ".", as ours shows it; cut when the dump shows only its
    start."""
    cut = False
    if value.endswith("..."):  # dcmdump's mark, after the brackets it leaves open
        value, cut = value[:-3], True
    if value.startswith("["):
        closed = value.endswith("]")
        value = value[1:-1] if closed else value[1:]
        cut = cut or not closed
    if value.endswith("..."):  # our mark, inside the brackets
        value, cut = value[:-3], True
    value = value.rstrip(" \0")
    return "".join(c if " " <= c < "\x7f" else "." for c in value), cut


def same_number(vr, ours, theirs):
    try:
        if vr == "FD":  # -0 and 0 are equal: dcmdump prints -0 as 0
            return float(ours) == float(theirs)
        if vr == "FL":
            single = [struct.unpack("<f", struct.pack("<f", float(x)))[0] for x in (ours, theirs)]
            return single[0] == single[1]
        return int(ours) == int(theirs)
    except ValueError:
        return False


def values_agree(vr, ours, theirs):
    """Our value text and dcmdump's show the same value: numbers equal one by one, text and
    bytes the same up to where either dump cut it."""
    if ours == "(no value)" or theirs == "(no value available)":
        return (ours == "(no value)") == (theirs == "(no value available)")
    mine, mine_cut = text_value(ours)
    peer, peer_cut = text_value(theirs)
    if vr in NUMBER_VRS:
        a, b = mine.split("\\"), peer.split("\\")
        count = min(len(a), len(b)) - (1 if mine_cut or peer_cut else 0)
        return all(same_number(vr, x, y) for x, y in zip(a[:count], b[:count])) and (
            mine_cut or peer_cut or len(a) == len(b))
    if vr not in TEXT_VRS:  # bytes and words in hexadecimal; AT as (gggg,eeee)
        mine, peer = mine.lower(), peer.lower()
    if mine_cut or peer_cut:
        shorter = min(len(mine), len(peer))
        return mine[:shorter] == peer[:shorter]
    return mine == peer


class Check:
    def __init__(self, programs, work, name, path):
        self.programs, self.work, self.name, self.path = programs, work, name, path
        self.table = [e for e in expectations.load(name)
                      if e.scope in SCOPES]
        self.pending = [e for e in expectations.load(name, expectations.PENDING)]
        self.used = set()
        self.problems, self.notes = [], []

    def allowed(self, scope, tag, kind):
        """The row that allows the difference, marked used; None when none does."""
        for row in self.table + self.pending:
            if row.scope == scope and row.kind == kind and row.tag in (tag, "*"):
                self.used.add(id(row))
                return row
        return None

    def differ(self, scope, tag, kind, text):
        row = self.allowed(scope, tag, kind)
        if row is None:
            self.problems.append(f"{scope}: {text}")
        else:
            self.notes.append(f"{scope}: {text} -- listed: {row.reason}")

    def convert(self, compressed):
        ours = os.path.join(self.work, "ours.dcm")
        theirs = os.path.join(self.work, "dcmconv.dcm")
        for path in (ours, theirs):
            if os.path.exists(path):
                os.remove(path)
        process = run([self.programs.vtdic, "convert"] + convert_options(compressed)
                      + [self.path, ours])
        if crash_of(process) or process.returncode != 0:
            self.problems.append(f"convert: {crash_of(process) or process.stderr.decode()}")
            return None, None
        peer = run(["dcmconv"] + dcmconv_options(compressed) + [self.path, theirs])
        if peer.returncode != 0:
            self.notes.append(f"dcmconv cannot convert it: {peer.stderr.decode().strip()}")
            theirs = None
        return ours, theirs

    def compare_vrs(self, ours, theirs):
        mine = entries(run(["dcmdump", "-q", "-Un", ours]).stdout.decode("utf-8", "replace"))
        peer = entries(run(["dcmdump", "-q", "-Un", theirs]).stdout.decode("utf-8", "replace"))
        for path in sorted(set(mine) | set(peer)):
            tag = path[-1][0]
            if path not in mine:
                self.differ("dcmconv", tag, "absent", f"{shown(path)} lost (dcmconv keeps it)")
            elif path not in peer:
                self.differ("dcmconv", tag, "absent", f"{shown(path)} added (not in dcmconv's)")
            elif mine[path].vr != peer[path].vr:
                self.differ("dcmconv", tag, "vr", f"{shown(path)} written as {mine[path].vr}, "
                            f"dcmconv writes {peer[path].vr}")
        self.notes.append(f"dcmconv: {len(peer)} elements compared")

    def compare_validation(self, ours):
        def errors(path):
            output = run(["dciodvfy", path]).stderr.decode("utf-8", "replace")
            return {m.group(1).strip() for m in map(DCIODVFY_ERROR.match, output.splitlines())
                    if m}
        before, after = errors(self.path), errors(ours)
        for error in sorted(after - before):
            element = re.search(r"Element=<(\w+)>", error)
            self.differ("dciodvfy", element.group(1) if element else "*", "error",
                        f"new error in our output: {error}")
        self.notes.append(f"dciodvfy: {len(before)} errors in the input, "
                          f"{len(after - before)} new in ours")

    def compare_dumps(self, path, scope):
        """Our dump of the file against dcmdump's; for the input only when dcmdump reads it."""
        process = run([self.programs.vtdic, "dump", path])
        if crash_of(process) or process.returncode != 0:
            self.problems.append(f"{scope}: {crash_of(process) or process.stderr}")
            return
        theirs = run(["dcmdump", "-q", "-Un", path])
        if theirs.returncode != 0 and scope == "dump-input":
            self.notes.append(f"{scope}: dcmdump cannot read the input")
            return
        if theirs.returncode != 0:
            self.problems.append(f"{scope}: dcmdump cannot read our output: {theirs.stderr}")
            return
        mine = entries(process.stdout.decode("utf-8", "replace"))
        peer = entries(theirs.stdout.decode("utf-8", "replace"))
        compared = 0
        for path in sorted(set(mine) | set(peer)):
            tag = path[-1][0]
            a, b = mine.get(path), peer.get(path)
            if a is None or b is None:
                self.differ(scope, tag, "absent", f"{shown(path)} only in "
                            f"{'dcmdump' if a is None else 'ours'}")
                continue
            if a.container() or b.container():
                continue  # sequence and item lines describe, they hold no value
            compared += 1
            what = []
            if a.vr != b.vr and b.vr != "pi":
                what.append(f"VR {a.vr}, dcmdump {b.vr}")
            if a.length != b.length:
                what.append(f"length {a.length}, dcmdump {b.length}")
            if a.vm != b.vm and not (b.vr in BYTE_VRS and a.length == "0" and b.vm == 1):
                what.append(f"VM {a.vm}, dcmdump {b.vm}")
            if not values_agree(b.vr, a.value, b.value):
                what.append(f"value {a.value!r}, dcmdump {b.value[:80]!r}")
            if what:
                self.differ(scope, tag, "vr" if a.vr != b.vr else "value",
                            f"{shown(path)}: " + "; ".join(what))
        self.notes.append(f"{scope}: {compared} values agree with dcmdump's")

    def run(self):
        force = any(e.kind == "force" for e in expectations.load(self.name))
        if not force and not pydicom_canon.reads_strictly(self.path):
            self.notes.append("not a file pydicom reads: nothing to compare")
            return
        dump = run([self.programs.vtdic, "dump", self.path])
        if dump.returncode != 0:
            self.notes.append(f"ours does not load it whole: {dump.stderr.decode().strip()}")
            return
        compressed = bool(COMPRESSED.match(lines(dump)[0] if lines(dump) else ""))
        ours, theirs = self.convert(compressed)
        if ours is None:
            return
        if theirs is not None:
            self.compare_vrs(ours, theirs)
        self.compare_validation(ours)
        self.compare_dumps(ours, "dump")
        self.compare_dumps(self.path, "dump-input")
        for row in self.table + self.pending:
            if id(row) not in self.used:
                self.problems.append(f"listed difference did not occur: {row}")


if __name__ == "__main__":
    sys.exit(run_file_check(Check, sys.argv))
