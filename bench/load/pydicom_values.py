#!/usr/bin/python3
"""pydicom's side of the value benchmark: the first element with the tag anywhere in the file,
its values read as numbers (the conversion pydicom makes on first access, DS values becoming
floats) and as text (the same conversion, then every value as its text, joined with
backslashes). Each is timed from a fresh dcmread, whose own time is not counted. Prints
"values=<n> doubles_seconds=<t> text_seconds=<t>".
usage: pydicom_values.py FILE TAG   (TAG in hexadecimal, group and element: 30060050)"""
import sys
import time

import pydicom


def holder(dataset, tag):
    """The data set or item that holds the element with the tag, found without touching the
    element itself (pydicom converts an element's value when it is first looked up)."""
    if tag in dataset:
        return dataset
    for element in dataset:
        if element.VR == "SQ":
            for item in element.value:
                found = holder(item, tag)
                if found is not None:
                    return found
    return None


def timed(path, tag, use):
    parent = holder(pydicom.dcmread(path), tag)
    if parent is None:
        raise SystemExit(f"{path}: no element {tag:08X}")
    start = time.perf_counter()
    result = use(parent[tag].value)
    return time.perf_counter() - start, result


def main():
    path, tag = sys.argv[1], int(sys.argv[2], 16)
    doubles_seconds, values = timed(path, tag, lambda value: [float(v) for v in value])
    text_seconds, _ = timed(path, tag, lambda value: "\\".join(str(v) for v in value))
    print(f"values={len(values)} doubles_seconds={doubles_seconds:.6f} "
          f"text_seconds={text_seconds:.6f}")


if __name__ == "__main__":
    main()
