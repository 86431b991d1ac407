#!/usr/bin/python3
"""Presentation states against the peers, for one image:
1. dcmpsmk makes a presentation state of the image; our getters read its label, instance
   number, creation date and referenced images with the values dcmdump shows.
2. vtdic_pstate builds ours on that base (references, layers, every graphic type, text
   objects); dciodvfy finds no error beyond the image's own (Laterality, which the fixture
   images lack), dcmpschk passes it, and dcmp2pgm -v lists our layers and objects.
3. dcmp2pgm re-saves it (+S); our getters read the re-saved file to the same objects.

usage: check_presentation.py BIN_DIR WORK_DIR IMAGE
"""
import os
import re
import sys

from runner import crash_of, lines, run

# dciodvfy errors that come with the fixture image, not with what we build.
FIXTURE_NOISE = ("Element=<Laterality>",)
VALUE = re.compile(r"^\s*\(([0-9a-f]{4}),([0-9a-f]{4})\) \w\w \[(.*?)\]")


def dcmdump_values(path):
    """Tag (gggg,eeee) to the list of values dcmdump shows for our elements of interest."""
    dump = run(["dcmdump", "+P", "0070,0080", "+P", "0020,0013", "+P", "0070,0082",
                "+P", "0008,1115.0008,1140.0008,1155", path])
    values = {}
    for line in lines(dump):
        match = VALUE.match(line)
        if match:
            values.setdefault(f"{match.group(1)},{match.group(2)}", []).append(match.group(3))
    return values


def ours(pstate, path, problems):
    printed = run([pstate, "print", path])
    crash = crash_of(printed)
    if crash or printed.returncode != 0:
        problems.append(f"vtdic_pstate print {path}: {crash or printed.returncode}")
        return []
    return lines(printed)


def field(text, name):
    match = re.search(rf"\b{name}=(\S+)", text)
    return match.group(1) if match else None


def check_peer_made(pstate, image, folder, problems):
    base = os.path.join(folder, "dcmpsmk.dcm")
    made = run(["dcmpsmk", image, base])
    if made.returncode != 0:
        problems.append(f"dcmpsmk: {made.stderr.decode().strip()}")
        return None
    read = ours(pstate, base, problems)
    dump = dcmdump_values(base)
    header = read[0] if read else ""
    expected = {
        "label": f"[{dump.get('0070,0080', [''])[0]}]",
        "instance": dump.get("0020,0013", [""])[0],
    }
    for name, value in expected.items():
        if field(header, name) != value:
            problems.append(f"dcmpsmk {name}: ours {field(header, name)}, dcmdump {value}")
    created = [line for line in read if line.startswith("created=")]
    if [c.split("=")[1] for c in created] != dump.get("0070,0082", []):
        problems.append(f"creation date: ours {created}, dcmdump {dump.get('0070,0082')}")
    references = [line.split()[1].strip("[]") for line in read if line.startswith("reference ")]
    if references != dump.get("0008,1155", []):
        problems.append(f"references: ours {references}, dcmdump {dump.get('0008,1155')}")
    return base


def check_ours(pstate, base, image, folder, problems):
    built = os.path.join(folder, "ours.dcm")
    make = run([pstate, "build", base, image, built])
    if make.returncode != 0:
        problems.append(f"vtdic_pstate build: {crash_of(make) or make.returncode}")
        return
    verify = run(["dciodvfy", built])
    for line in verify.stderr.decode().splitlines():
        if line.startswith("Error") and not any(noise in line for noise in FIXTURE_NOISE):
            problems.append(f"dciodvfy: {line}")
    check = run(["dcmpschk", built])
    if check.returncode != 0 or "Test passed" not in check.stderr.decode() + check.stdout.decode():
        problems.append(f"dcmpschk: {check.stderr.decode()[-1000:]}")

    resaved = os.path.join(folder, "resaved.dcm")
    render = run(["dcmp2pgm", "-v", "-p", built, image, os.path.join(folder, "out.pgm"),
                  "+S", resaved])
    listing = render.stdout.decode() + render.stderr.decode()
    if render.returncode != 0:
        problems.append(f"dcmp2pgm: {listing[-1000:]}")
        return
    for text in ("Graphic Layer #1 [SHAPES]", "Graphic Layer #2 [NOTES]",
                 "Number of graphic objects: 6", "Number of text objects: 3",
                 "type=point", "type=polyline filled=yes", "type=interpolated", "type=circle",
                 "type=ellipse", 'text 1: "boxed"', "justification=center",
                 "anchor point: 70\\80 units=pixel visible=yes"):
        if text not in listing:
            problems.append(f"dcmp2pgm -v does not list {text!r}")
    original = ours(pstate, built, problems)
    again = ours(pstate, resaved, problems)
    if original != again:
        problems.append("dcmp2pgm's re-save reads differently:\n  ours:    "
                        + "\n           ".join(original) + "\n  resaved: "
                        + "\n           ".join(again))


def main():
    pstate = os.path.join(sys.argv[1], "vtdic_pstate")
    folder, image = sys.argv[2], sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    problems = []
    base = check_peer_made(pstate, image, folder, problems)
    if base:
        check_ours(pstate, base, image, folder, problems)
    for problem in problems:
        print(f"FAIL: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
