#!/usr/bin/python3
"""pydicom's side of the load benchmark: dcmread (defer_size unset, every value read) and a
walk over every element, nested ones included, converting each value as pydicom does on access.
With --dump, every element is also rendered as pydicom prints it (str of the element), the
counterpart of a dump tool's line. Prints "elements=<n> seconds=<t>", the time measured around
read and walk only.
usage: pydicom_load.py [--dump] FILE"""
import sys
import time

import pydicom

dump = sys.argv[1] == "--dump"
start = time.perf_counter()
dataset = pydicom.dcmread(sys.argv[-1])
if dump:
    elements = sum(1 for element in dataset.iterall() if str(element))
else:
    elements = sum(1 for _ in dataset.iterall())
print(f"elements={elements} seconds={time.perf_counter() - start:.6f}")
