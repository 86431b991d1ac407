#!/usr/bin/python3
"""pydicom's side of the character set benchmark: reads the files once, keeping every text
value as its raw bytes with the encodings in force at its level, then decodes them all REPEAT
times with pydicom's own conversion (pydicom.values.convert_value, person names rendered with
str); prints "values=<n> seconds=<best pass>".
usage: pydicom_decode.py REPEAT FILE..."""
import sys
import time

import pydicom
from pydicom.charset import convert_encodings
from pydicom.datadict import dictionary_VR
from pydicom.values import convert_value

TEXT_VRS = {"SH", "LO", "ST", "LT", "UT", "PN", "UC"}
CHARSET = 0x00080005


def collect(dataset, encodings, out):
    if CHARSET in dataset:
        encodings = convert_encodings(dataset[CHARSET].value)
    for tag in dataset.keys():
        raw = dataset.get_item(tag)
        vr = raw.VR
        if vr is None:
            try:
                vr = dictionary_VR(tag)
            except KeyError:
                continue
        if vr == "SQ":
            for item in dataset[tag].value:
                collect(item, encodings, out)
        elif vr in TEXT_VRS and isinstance(raw, pydicom.dataelem.RawDataElement):
            out.append((vr, raw._replace(VR=vr), encodings))


def main():
    repeat = int(sys.argv[1])
    values = []
    for path in sys.argv[2:]:
        collect(pydicom.dcmread(path), convert_encodings(None), values)
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        for vr, raw, encodings in values:
            value = convert_value(vr, raw, encodings)
            if vr == "PN":
                str(value)
        best = min(best, time.perf_counter() - start)
    print(f"values={len(values)} seconds={best:.6f}")


if __name__ == "__main__":
    main()
