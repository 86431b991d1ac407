#!/usr/bin/python3
"""The peers the interop tests need are installed: dcmtk's dcmdump and dcmconv, pydicom with
its test files, numpy. usage: check_peers.py PYDICOM_TEST_FILES_DIR"""
import importlib
import os
import shutil
import sys

missing = [tool for tool in ("dcmdump", "dcmconv") if shutil.which(tool) is None]
for module in ("pydicom", "numpy"):
    try:
        print(module, importlib.import_module(module).__version__)
    except ImportError:
        missing.append(f"python module {module}")
if not os.path.isdir(sys.argv[1]):
    missing.append(sys.argv[1])
for what in missing:
    print("missing:", what)
sys.exit(1 if missing else 0)
