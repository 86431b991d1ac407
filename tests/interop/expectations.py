"""The table of deliberate differences between our reading of a file and a peer's, and the
comparison of two canonical dumps that honours it.

expected_differences.tsv, one row per difference: file (relative to pydicom's test folder),
scope (read; write for every written encoding, write-<encoding> for one; all for both;
dcmconv, dciodvfy and dump for check_fidelity.py), tag (gggg,eeee; * for force; for dciodvfy
the element name in its message, * for none), kind and reason. pending.tsv has the same
columns for failures of ours that a change in flight mends. Kinds:
  force   pydicom reads the file only with force=True (a raw data set without preamble)
  vr      the VR of the element differs
  length  the value length differs (an odd length repaired to an even one)
  value   the value differs
  absent  the element is in one reading and not in the other
  subtree the element and what it contains differ (a sequence on one side, bytes on the other)
  error   dciodvfy reports an error in our output that it does not report in the input
Every row must be needed: a row whose difference does not occur fails the test, so the table
stays true.
"""
import difflib
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "expected_differences.tsv")
PENDING = os.path.join(HERE, "pending.tsv")
KINDS = {"force", "vr", "length", "value", "absent", "subtree", "error"}


class Expectation:
    def __init__(self, file, scope, tag, kind, reason):
        if kind not in KINDS:
            raise ValueError(f"{TABLE}: unknown kind {kind!r}")
        self.file, self.scope, self.tag, self.kind, self.reason = file, scope, tag, kind, reason

    def applies(self, scope):
        if self.scope in (scope, "all"):
            return True
        return self.scope == "write" and scope.startswith("write-")

    def __str__(self):
        return f"{self.file} [{self.scope}] {self.tag} {self.kind}: {self.reason}"


def load(file, path=TABLE):
    rows = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            if not line.strip() or line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                raise ValueError(f"{path}: expected 5 tab-separated fields: {line!r}")
            if fields[0] == file:
                rows.append(Expectation(*fields))
    return rows


def split(line):
    """(level, tag, rest) of a canonical line."""
    level, tag, rest = (line.split(" ", 2) + ["", ""])[:3]
    return level, tag, rest


def subtree_ends(lines, start):
    """The index after the element at start and the lines nested in it."""
    level = int(split(lines[start])[0])
    end = start + 1
    while end < len(lines) and int(split(lines[end])[0]) > level:
        end += 1
    return end


def normalise(lines, expectation):
    """The lines with the expected difference masked out."""
    out = []
    index = 0
    while index < len(lines):
        line = lines[index]
        index += 1
        level, tag, rest = split(line)
        if tag != expectation.tag:
            out.append(line)
            continue
        vr, _, payload = rest.partition(" ")
        if expectation.kind == "vr":
            out.append(f"{level} {tag} * {payload}")
        elif expectation.kind == "length":
            _, _, text = payload.partition(" ")
            out.append(f"{level} {tag} {vr} len=* {text}")
        elif expectation.kind == "value":
            out.append(f"{level} {tag} {vr} *")
        elif expectation.kind == "subtree":
            out.append(f"{level} {tag} (differs on purpose)")
            index = subtree_ends(lines, index - 1)
        # "absent": the line is dropped
    return out


def touched(lines, expectation):
    """The lines an expectation masks: those with its tag, and for "subtree" what they hold."""
    found = []
    for index, line in enumerate(lines):
        if split(line)[1] == expectation.tag:
            end = subtree_ends(lines, index) if expectation.kind == "subtree" else index + 1
            found += lines[index:end]
    return found


def compare(ours, theirs, expectations, scope, label):
    """Diff of two canonical dumps after masking the expected differences of the scope.
    Returns (problems, notes): problems fail the test, notes list the differences honoured."""
    problems, notes = [], []
    for expectation in expectations:
        if not expectation.applies(scope) or expectation.kind == "force":
            continue
        if touched(ours, expectation) == touched(theirs, expectation):
            problems.append(f"expected difference did not occur: {expectation}")
            continue
        ours, theirs = normalise(ours, expectation), normalise(theirs, expectation)
        notes.append(f"expected difference: {expectation}")
    if ours != theirs:
        diff = difflib.unified_diff(theirs, ours, f"{label} (peer)", f"{label} (ours)",
                                    lineterm="", n=2)
        problems.append("\n".join(list(diff)[:80]))
    return problems, notes
