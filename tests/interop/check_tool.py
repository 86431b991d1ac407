#!/usr/bin/python3
"""The command-line tool's behaviour: help, version, exit codes and one-line messages that name
the cause for bad command lines, unreadable and cut files and refused conversions, files left
alone by a failure, numbers and fragments as dump shows them, and dump lines that agree with
dcmdump's on tag, VR, length and value multiplicity.

usage: check_tool.py BIN_DIR WORK_DIR TEST_FILES_DIR
"""
import os
import re
import shutil
import struct
import sys

from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ImplicitVRLittleEndian, generate_uid

from crafting import ITEM, SEQ_END, le_element, meta, tag_only
from runner import Programs, crash_of, run

# Files whose dump is compared with dcmdump's, element by element.
DUMPED = ["MR_small.dcm", "CT_small.dcm", "rtplan.dcm", "ExplVR_BigEnd.dcm", "JPEG2000.dcm",
          "test-SR.dcm"]
# "(gggg,eeee) VR value   # length, VM name" in both dumps; dcmdump writes tags in lower case
# and text values as they are, line breaks included.
VALUE_LINE = re.compile(
    r"^\s*\(([0-9a-fA-F]{4}),([0-9a-fA-F]{4})\) ([A-Z?]{2}) .*#\s*(\d+|u/l),\s*(\d+)", re.S)
ELEMENT_START = re.compile(r"^\s*\([0-9a-fA-F]{4},[0-9a-fA-F]{4}\) ")
# What dcmdump shows and the library never keeps: group lengths, data set trailing padding.
DROPPED = re.compile(r"^([0-9A-F]{4},0000|FFFC,FFFC)$")


def command_cases(work, files):
    missing = os.path.join(work, "missing.dcm")
    no_folder = os.path.join(work, "no-such-folder", "out.dcm")
    sample = os.path.join(work, "sample.dcm")
    out = os.path.join(work, "out.dcm")
    mr = os.path.join(files, "MR_small.dcm")
    deflated = os.path.join(files, "image_dfl.dcm")
    big_endian = os.path.join(files, "MR_small_bigendian.dcm")
    raw_implicit = os.path.join(files, "rtstruct.dcm")
    jpeg2000 = os.path.join(files, "JPEG2000.dcm")
    empty = os.path.join(work, "empty.dcm")
    open(empty, "wb").close()
    french = os.path.join(files, "..", "charset_files", "chrFren.dcm")
    # (arguments, exit status, stream, text that must be in it, one-line message)
    return [
        (["--help"], 0, "stdout", "usage: vtdic COMMAND", False),
        (["--version"], 0, "stdout", "vtdic 0.", False),
        (["help"], 0, "stdout", "usage: vtdic COMMAND", False),
        (["help", "convert"], 0, "stdout", "--allow-incomplete", False),
        (["help", "frobnicate"], 2, "stderr", "unknown command 'frobnicate'", True),
        ([], 2, "stderr", "no command", True),
        (["frobnicate"], 2, "stderr", "unknown command 'frobnicate'", True),
        (["dump", "--help"], 0, "stdout", "usage: vtdic dump", False),
        (["convert", "--help"], 0, "stdout", "usage: vtdic convert", False),
        (["convert", "--help"], 0, "stdout", "sequences and items of undefined length", False),
        (["convert", "--help"], 0, "stdout", "no group length elements except (0002,0000)",
         False),
        (["sample", "--help"], 0, "stdout", "usage: vtdic sample", False),
        (["dump"], 2, "stderr", "no file given", True),
        (["dump", "--frobnicate", mr], 2, "stderr", "unknown option --frobnicate", True),
        (["dump", missing], 1, "stderr", f"{missing}: cannot load: no such file (result 3)", True),
        (["dump", work], 1, "stderr", f"{work}: cannot load: is a directory (result 3)", True),
        (["dump", empty], 1, "stderr",
         f"{empty}: cannot load: not a DICOM file: the file is empty (result 8)", True),
        (["dump", missing, mr], 1, "stdout", "(0010,0010) PN [CompressedSamples^MR1]", False),
        (["dump", mr], 0, "stdout", ": DICOM file, explicit VR little endian\n", False),
        (["dump", deflated], 0, "stdout", ": DICOM file, deflated explicit VR little endian\n",
         False),
        (["dump", big_endian], 0, "stdout", ": DICOM file, explicit VR big endian\n", False),
        (["dump", raw_implicit], 0, "stdout", ": raw data set, implicit VR little endian\n", False),
        (["dump", jpeg2000], 0, "stdout", ": DICOM file, explicit VR little endian, JPEG 2000\n",
         False),
        (["dump", big_endian], 0, "stdout", "(0028,0010) US 64 ", False),
        (["dump", french], 0, "stdout", "(0010,0010) PN [Buc^Jérôme]", False),
        (["dump", "--raw-text", french], 0, "stdout", "(0010,0010) PN [Buc^J.r.me]", False),
        (["convert", "--utf8", french, sample], 0, "stdout", "", False),
        (["dump", "--raw-text", sample], 0, "stdout", "(0008,0005) CS [ISO_IR 192]", False),
        (["convert", mr], 2, "stderr", "give an input and an output file", True),
        (["convert", "-t", "sideways", mr, sample], 2, "stderr", "unknown value of -t", True),
        (["convert", "--to=sideways", mr, sample], 2, "stderr", "unknown value of --to", True),
        (["convert", "-t"], 2, "stderr", "unknown value of -t", True),
        (["convert", "--raw", "--part10", mr, out], 2, "stderr", "contradict", True),
        (["convert", "-t", "j2k", "--quality", "1", mr, out], 2, "stderr",
         "unknown value of --quality", True),
        (["convert", "-t", "rle", "--quality", "20", mr, out], 2, "stderr",
         "--quality is for -t jpeg-baseline, jpeg-extended and j2k", True),
        (["convert", "-t", "j2k", "--quality=20", mr, out], 0, "stdout", "", False),
        (["dump", out], 0, "stdout", ": DICOM file, explicit VR little endian, JPEG 2000\n",
         False),
        (["convert", "-t", "implicit", out, out + ".native"], 0, "stdout", "", False),
        (["dump", out + ".native"], 0, "stdout", "(0028,2110) CS [01]", False),
        (["convert", missing, sample], 1, "stderr",
         f"{missing}: cannot load: no such file (result 3)", True),
        (["convert", mr, no_folder], 1, "stderr",
         f"{no_folder}: cannot save: no such folder {os.path.dirname(no_folder)} (result 3)",
         True),
        (["convert", mr, work], 1, "stderr", f"{work}: cannot save: is a directory (result 3)",
         True),
        (["convert", "--to=big-endian", mr, out], 0, "stdout", "", False),
        (["dump", out], 0, "stdout", ": DICOM file, explicit VR big endian\n", False),
        (["sample", "--size", "100", sample], 2, "stderr", "--size takes 64 or 128", True),
        (["sample", "--size=100", sample], 2, "stderr", "--size takes 64 or 128", True),
        (["sample"], 2, "stderr", "no output file given", True),
        (["sample", "--raw", "-t", "deflate", sample], 1, "stderr", "refused: a raw deflated",
         True),
        (["sample", "--size=64", sample], 0, "stdout", "", False),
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


def long_values(work):
    """A file of multi-valued text values longer than what dump shows of them, one of them
    longer than a 2-byte length field holds (implicit VR)."""
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.481.3"  # RT Structure Set
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.file_meta.TransferSyntaxUID = ImplicitVRLittleEndian
    ds.is_little_endian, ds.is_implicit_VR = True, True
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.ImageType = ["DERIVED", "SECONDARY"] + [f"T{n}" for n in range(100)]
    contour = Dataset()
    contour.ContourData = [f"{n * 0.25:.2f}" for n in range(12000)]  # about 80 KB
    roi = Dataset()
    roi.ContourSequence = [contour]
    ds.ROIContourSequence = [roi]
    path = os.path.join(work, "long_values.dcm")
    ds.save_as(path, write_like_original=False)
    return path


def helps_are_their_own(programs, problems):
    """Each subcommand's help describes that subcommand, not another's."""
    texts = {name: run([programs.vtdic, name, "--help"]).stdout.decode()
             for name in ("dump", "convert", "sample")}
    foreign = {"sample": ["IN", "--allow-incomplete"], "dump": ["--raw", "IN"],
               "convert": ["--size"]}
    for name, words in foreign.items():
        for word in words:
            if re.search(rf"(^|\s){re.escape(word)}(?![\w-])", texts[name]):
                problems.append(f"vtdic {name} --help speaks of {word!r}")


def refusal_cases(files):
    """(arguments before IN OUT, input, words of the message): conversions that the tool cannot
    do honestly and refuses with exit status 1, writing nothing."""
    jpeg2000 = os.path.join(files, "JPEG2000.dcm")
    rle = os.path.join(files, "MR_small_RLE.dcm")
    return [
        (["-t", "jpeg-baseline"], rle, "cannot change the transfer syntax: the target cannot "
         "hold this image (its bits, sign or syntax) (result 9)"),
        (["-t", "jpeg-lossless"], os.path.join(files, "rtdose.dcm"),
         "the target cannot hold this image"),
        (["-t", "rle", "--raw"], os.path.join(files, "MR_small.dcm"),
         "a raw data set names no transfer syntax"),
        (["--raw"], jpeg2000, "compressed (JPEG 2000) and a raw data set names no transfer"),
        (["--raw", "-t", "deflate"], os.path.join(files, "MR_small.dcm"), "raw deflated"),
        (["-t", "deflate"], os.path.join(files, "rtstruct.dcm"), "raw deflated"),
        (["-t", "implicit"], os.path.join(files, "dicomdirtests", "DICOMDIR"),
         "a DICOMDIR is always explicit VR little endian"),
        (["-t", "big-endian"], os.path.join(files, "dicomdirtests", "DICOMDIR"),
         "a DICOMDIR is always explicit VR little endian"),
    ]


def check_refusals(programs, work, files, problems):
    for options, source, words in refusal_cases(files):
        out = os.path.join(work, "refused.dcm")
        if os.path.exists(out):
            os.remove(out)
        label = "vtdic convert " + " ".join(options + [os.path.basename(source)])
        process = run([programs.vtdic, "convert"] + options + [source, out])
        stderr = process.stderr.decode()
        if crash_of(process) or process.returncode != 1:
            problems.append(f"{label}: exit {process.returncode}, expected 1: {stderr!r}")
        elif words not in stderr or len(stderr.splitlines()) != 1:
            problems.append(f"{label}: expected one line with {words!r}: {stderr!r}")
        elif os.path.exists(out):
            problems.append(f"{label}: refused but wrote {out}")


def check_failed_load_keeps_output(programs, work, problems):
    """A failed load never replaces an existing output, least of all with an empty file."""
    for label, data in [("empty", b""), ("zeros", bytes(4096)), ("not DICOM", b"hello" * 99)]:
        source, out = os.path.join(work, "bad-input.dcm"), os.path.join(work, "kept.dcm")
        with open(source, "wb") as stream:
            stream.write(data)
        with open(out, "wb") as stream:
            stream.write(b"precious")
        process = run([programs.vtdic, "convert", source, out])
        stderr = process.stderr.decode()
        if crash_of(process) or process.returncode != 1 or "not a DICOM file" not in stderr:
            problems.append(f"convert of {label} input: exit {process.returncode}: {stderr!r}")
        if open(out, "rb").read() != b"precious":
            problems.append(f"convert of {label} input changed the existing output")


def cut_cases(files):
    """(name, input, cut length): inputs cut inside a value or a sequence."""
    ct = os.path.join(files, "CT_small.dcm")
    size = os.path.getsize(ct)
    return [
        ("CT_small inside the pixel data", ct, size - 1000),
        ("CT_small halfway", ct, size // 2),
        ("rtplan inside a sequence", os.path.join(files, "rtplan.dcm"), 1500),
        ("JPEG2000 inside a fragment", os.path.join(files, "JPEG2000.dcm"),
         os.path.getsize(os.path.join(files, "JPEG2000.dcm")) - 100),
    ]


def check_cut_files(programs, work, files, problems):
    """A cut file never looks like a success: dump shows what it read, says the file is
    incomplete and exits 1; convert refuses unless --allow-incomplete, and then warns."""
    for name, source, length in cut_cases(files):
        cut = os.path.join(work, "cut.dcm")
        out = os.path.join(work, "cut-out.dcm")
        with open(source, "rb") as stream, open(cut, "wb") as target:
            target.write(stream.read(length))
        if os.path.exists(out):
            os.remove(out)
        words = f"incomplete: truncated at byte {length} (the end of the file)"
        dump = run([programs.vtdic, "dump", cut])
        if crash_of(dump) or dump.returncode != 1 or words not in dump.stderr.decode():
            problems.append(f"dump of {name}: exit {dump.returncode}: {dump.stderr!r}")
        elif b"(0008,0016) UI" not in dump.stdout:
            problems.append(f"dump of {name} shows nothing of what was read")
        refused = run([programs.vtdic, "convert", cut, out])
        if refused.returncode != 1 or words not in refused.stderr.decode() or os.path.exists(out):
            problems.append(f"convert of {name}: exit {refused.returncode}, output written: "
                            f"{os.path.exists(out)}: {refused.stderr!r}")
        kept = run([programs.vtdic, "convert", "--allow-incomplete", cut, out])
        if (kept.returncode != 0 or "warning: " + words not in kept.stderr.decode()
                or not os.path.exists(out)):
            problems.append(f"convert --allow-incomplete of {name}: exit {kept.returncode}: "
                            f"{kept.stderr!r}")
        elif run([programs.vtdic, "dump", out]).returncode != 0:
            problems.append(f"convert --allow-incomplete of {name}: the output is incomplete")


def as_nobody():
    """A command prefix that runs without root's right to read and write everything."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


def check_system_causes(programs, work, files, problems):
    """Permission denied and a full disk are named as such."""
    locked = os.path.join(work, "locked")
    os.makedirs(locked, exist_ok=True)
    secret = os.path.join(locked, "secret.dcm")
    shutil.copyfile(os.path.join(files, "MR_small.dcm"), secret)
    os.chmod(secret, 0o200)
    os.chmod(locked, 0o755)
    for what, arguments, words in [
            ("unreadable input", ["dump", secret], "cannot load: permission denied (result 3)"),
            ("folder without write access", ["sample", os.path.join(locked, "new.dcm")],
             f"cannot save: permission denied in {locked} (result 3)")]:
        process = run(as_nobody() + [programs.vtdic] + arguments)
        if process.returncode != 1 or words not in process.stderr.decode():
            problems.append(f"{what}: exit {process.returncode}: {process.stderr!r}")
    # A 16 KiB file system, mounted in a mount namespace of our own, is too small for CT_small.
    full = os.path.join(work, "full")
    os.makedirs(full, exist_ok=True)
    script = (f"mount -t tmpfs -o size=16k none {full} && "
              f"{programs.vtdic} convert {os.path.join(files, 'CT_small.dcm')} {full}/out.dcm")
    namespace = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-r", "-m"]
    process = run(namespace + ["sh", "-c", script])
    if process.returncode != 1 or "cannot save: disk full (" not in process.stderr.decode():
        problems.append(f"convert to a full disk: exit {process.returncode}: {process.stderr!r}")


def dumped_values(programs, work, name, data):
    path = os.path.join(work, name)
    with open(path, "wb") as stream:
        stream.write(data)
    process = run([programs.vtdic, "dump", path])
    return process.returncode, process.stdout.decode()


def check_dump_values(programs, work, problems):
    """Floating point numbers in the shortest text that reads back to the same number, and
    fragments of encapsulated pixel data as bytes whatever the pixel data's VR."""
    numbers = meta() + le_element(0x0018, 0x9087, b"FD", struct.pack("<d", 862399761.11107898)) \
        + le_element(0x0018, 0x9089, b"FD", struct.pack("<3d", 0.1, -2.5e-300, 1e21)) \
        + le_element(0x0028, 0x1052, b"DS", b"0 ") \
        + le_element(0x0040, 0x9224, b"FD", struct.pack("<d", 1 / 3)) \
        + le_element(0x0040, 0x9225, b"FD", struct.pack("<d", 5.0)) \
        + le_element(0x0070, 0x0022, b"FL", struct.pack("<2f", 0.1, 16777216.0))
    fragments = meta(b"1.2.840.10008.1.2.4.50\0") \
        + le_element(0x7FE0, 0x0010, b"OW", b"", 0xFFFFFFFF) + tag_only(ITEM, 0) \
        + tag_only(ITEM, 4) + b"\x01\x02\x03\x04" + tag_only(SEQ_END, 0)
    cases = [
        ("numbers.dcm", numbers, ["(0018,9087) FD 862399761.111079 ",
                                  "(0018,9089) FD 0.1\\-2.5e-300\\1e+21 ",
                                  "(0040,9224) FD 0.3333333333333333 ", "(0040,9225) FD 5 ",
                                  "(0070,0022) FL 0.1\\16777216 "]),
        ("fragments.dcm", fragments, ["  (FFFE,E000) OW 01\\02\\03\\04 "]),
    ]
    for name, data, lines in cases:
        status, text = dumped_values(programs, work, name, data)
        for line in lines:
            if status != 0 or line not in text:
                problems.append(f"dump of {name}: exit {status}, lacks {line!r}:\n{text}")


def value_lines(text):
    """(tag, VR, length, multiplicity) of every element that carries a value: not sequences,
    items, delimiters or encapsulated pixel data, whose lengths depend on how they were
    written."""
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
            found.append((tag, match.group(3), int(match.group(4)), int(match.group(5))))
    return found


def check_dumps_against_dcmdump(programs, work, files, problems):
    for path in [os.path.join(files, name) for name in DUMPED] + [long_values(work)]:
        name = os.path.basename(path)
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
            problems.append(f"dump {name} differs from dcmdump in (tag, VR, length, VM): "
                            f"ours only {extra}, dcmdump only {lacking}")
        else:
            print(f"dump {name}: {len(mine)} value lines agree with dcmdump")


def main():
    programs, work, files = Programs(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    problems = []
    check_commands(programs, work, files, problems)
    helps_are_their_own(programs, problems)
    check_refusals(programs, work, files, problems)
    check_failed_load_keeps_output(programs, work, problems)
    check_cut_files(programs, work, files, problems)
    check_system_causes(programs, work, files, problems)
    check_dump_values(programs, work, problems)
    check_dumps_against_dcmdump(programs, work, files, problems)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
