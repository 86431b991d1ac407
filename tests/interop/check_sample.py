#!/usr/bin/python3
"""The synthetic CT image that `vtdic sample` writes, in both sizes: read by pydicom to the same
elements as our tree, and written again in every encoding like any other input (check_file.py);
dciodvfy finds no error in it.

usage: check_sample.py BIN_DIR WORK_DIR
"""
import os
import sys

from check_file import Check
from runner import Programs, run


def main():
    programs, work = Programs(sys.argv[1]), sys.argv[2]
    failed = False
    for size in ("64", "128"):
        folder = os.path.join(work, size)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "sample.dcm")
        made = run([programs.vtdic, "sample", "--size", size, path])
        if made.returncode != 0:
            print(f"FAIL: vtdic sample --size {size}: {made.stderr.decode().strip()}")
            failed = True
            continue
        check = Check(programs, folder, "sample", path)
        check.run()
        verify = run(["dciodvfy", path])
        errors = [line for line in verify.stderr.decode().splitlines() if line.startswith("Error")]
        check.problems += [f"dciodvfy: {line}" for line in errors]
        for note in check.notes:
            print(f"{size}: {note}")
        for problem in check.problems:
            print(f"FAIL: {size}: {problem}")
        failed |= bool(check.problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
