#!/usr/bin/python3
"""Loads a DICOM file, prints its patient and study, and saves it as a DICOM file in explicit VR
little endian, through the library's flat interface with ctypes.

Usage: print_study.py [--library PATH] IN OUT
The library is libVTDIC14S.so.0 as the dynamic loader finds it (an installed package), or PATH.
"""
import argparse
import ctypes
import sys

# From vtdic/results.h.
VTDIC_OK = 0
VTDIC_DS_PART10 = 0x0001
VTDIC_DS_LITTLE_ENDIAN = 0x0004
VTDIC_DS_EXPLICIT_VR = 0x0020

FIELDS = [
    ("Patient name", 0x00100010),
    ("Patient ID", 0x00100020),
    ("Study instance UID", 0x0020000D),
    ("Study date", 0x00080020),
    ("Study description", 0x00081030),
]


def open_library(path):
    """The library with the argument and result types of the flat functions used here."""
    lib = ctypes.CDLL(path)
    handle, text, u16, u32 = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_uint16, ctypes.c_uint32
    signatures = {
        "V_DicomCreateDS": (handle, [text]),
        "V_DicomFreeDS": (None, [handle]),
        "V_DicomLoadDS": (u16, [handle, text, u16]),
        "V_DicomSaveDS": (u16, [handle, text, u16]),
        "V_DicomFindFirstElement": (handle, [handle, handle, u32, ctypes.c_uint]),
        "V_DicomGetConvertValue": (u32, [handle, handle, ctypes.c_void_p]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(lib, name)
        function.restype = result
        function.argtypes = arguments
    return lib


def display_text(lib, ds, tag):
    """The root-level element's value as display text (bytes); empty when absent or empty."""
    element = lib.V_DicomFindFirstElement(ds, None, tag, 1)
    size = lib.V_DicomGetConvertValue(ds, element, None) if element else 0
    if size == 0:
        return b""
    buffer = ctypes.create_string_buffer(size)
    lib.V_DicomGetConvertValue(ds, element, buffer)
    return buffer.value


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", default="libVTDIC14S.so.0")
    parser.add_argument("input")
    parser.add_argument("output")
    args = parser.parse_args()
    lib = open_library(args.library)
    ds = lib.V_DicomCreateDS(None)
    if not ds:
        sys.exit("no memory for a data set")
    try:
        result = lib.V_DicomLoadDS(ds, args.input.encode(), 0)
        if result != VTDIC_OK:
            sys.exit(f"{args.input}: not loaded (result {result})")
        for label, tag in FIELDS:
            sys.stdout.buffer.write(label.encode() + b": " + display_text(lib, ds, tag) + b"\n")
        flags = VTDIC_DS_PART10 | VTDIC_DS_LITTLE_ENDIAN | VTDIC_DS_EXPLICIT_VR
        result = lib.V_DicomSaveDS(ds, args.output.encode(), flags)
        if result != VTDIC_OK:
            sys.exit(f"{args.output}: not saved (result {result})")
    finally:
        lib.V_DicomFreeDS(ds)


if __name__ == "__main__":
    main()
