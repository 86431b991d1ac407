#!/usr/bin/python3
"""pydicom's side of the load benchmark: dcmread (defer_size unset, every value read) and a
walk over every element, nested ones included, converting each value as pydicom does on access.
Prints "elements=<n> seconds=<t>", the time measured around read and walk only."""
import sys
import time

import pydicom

start = time.perf_counter()
dataset = pydicom.dcmread(sys.argv[1])
elements = sum(1 for _ in dataset.iterall())
print(f"elements={elements} seconds={time.perf_counter() - start:.6f}")
