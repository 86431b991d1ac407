"""Pieces shared by the install and package checks: building the examples with pkg-config,
running every example on a sample file and checking what it prints and saves with pydicom."""
import os
import pathlib
import subprocess
import sys

import pydicom

PYTHON = "/usr/bin/python3"
PYDICOM_FILES = pathlib.Path("/usr/lib/python3/dist-packages/pydicom/data/test_files")
SAMPLE = PYDICOM_FILES / "MR_small_implicit.dcm"  # implicit VR: the explicit VR copy differs
EXPLICIT_VR_LITTLE_ENDIAN = "1.2.840.10008.1.2.1"
FIELDS = [("Patient name", "PatientName"), ("Patient ID", "PatientID"),
          ("Study instance UID", "StudyInstanceUID"), ("Study date", "StudyDate"),
          ("Study description", "StudyDescription")]


class CheckFailed(Exception):
    pass


def report(check):
    """Runs check(), which returns a summary line, and prints it; or prints the failure and
    exits with status 1."""
    try:
        summary = check()
    except CheckFailed as failure:
        print(f"FAIL {failure}")
        sys.exit(1)
    print(summary)


def run(command, **options):
    """Runs a command; its standard output, or CheckFailed with what it printed."""
    result = subprocess.run(command, capture_output=True, text=True, **options)
    if result.returncode != 0:
        raise CheckFailed(f"{' '.join(map(str, command))} exited {result.returncode}:\n"
                          f"{result.stdout}{result.stderr}")
    return result.stdout


def display(keyword, value):
    """A value as the library's display text: dates as MM/DD/YYYY."""
    text = str(value)
    if keyword == "StudyDate" and len(text) == 8:
        return f"{text[4:6]}/{text[6:8]}/{text[0:4]}"
    return text


def expected_lines(path):
    """What an example prints for the file, from pydicom's reading of it."""
    data = pydicom.dcmread(str(path))
    return "".join(f"{label}: {display(keyword, data.get(keyword, ''))}\n"
                   for label, keyword in FIELDS)


def pkg_config_build(source, out_dir, environment, extra_flags):
    """The C++ and C examples compiled with pkg-config's flags; their paths."""
    flags = run(["pkg-config", "--cflags", "--libs", "vtdic"], env=environment).split()
    programs = {
        out_dir / "print_study_pc": ["c++", "-std=c++17", source / "examples/cpp/print_study.cpp"],
        out_dir / "print_study_c_pc": ["cc", "-std=c99", "-pedantic", "-Werror",
                                       source / "examples/c/print_study.c"],
    }
    for program, command in programs.items():
        run(command + ["-Wall", "-Wextra", "-o", program] + extra_flags + flags,
            env=environment)
    return list(programs)


def check_examples(commands, work):
    """Runs each example (command, environment or None; IN OUT appended) on the sample: each
    prints the patient and study as pydicom reads them and saves the same bytes, an explicit VR
    little endian file with the same values. Returns the number of examples run."""
    expected = expected_lines(SAMPLE)
    saved = []
    for index, (command, environment) in enumerate(commands):
        output = work / f"example_{index}.dcm"
        printed = run(list(command) + [str(SAMPLE), str(output)], env=environment)
        if printed != expected:
            raise CheckFailed(f"{command}: printed\n{printed}instead of\n{expected}")
        saved.append(output.read_bytes())
        written = pydicom.dcmread(str(output))
        if written.file_meta.TransferSyntaxUID != EXPLICIT_VR_LITTLE_ENDIAN:
            raise CheckFailed(f"{command}: saved as {written.file_meta.TransferSyntaxUID}")
        if expected_lines(output) != expected:
            raise CheckFailed(f"{command}: the saved file holds other values")
    if any(data != saved[0] for data in saved):
        raise CheckFailed("the examples saved different files")
    return len(commands)


def environment_with(**variables):
    environment = dict(os.environ)
    environment.update(variables)
    return environment
