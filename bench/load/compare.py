#!/usr/bin/python3
"""Times our load (load_walk: LoadDS and a walk over every element) side by side with dcmdump
and pydicom on the same inputs and prints times, ratios and peak memory.

  ours     load_walk FILE, the wall time of the whole process (library load included)
  dcmdump  dcmdump -q -M FILE > /dev/null: dcmtk's full parse and dump of every element, long
           values (pixel data) left in the file as ours are; wall time of the process
  pydicom  dcmread(FILE) and iterall() over every element, timed inside the interpreter (its
           start and the import of pydicom are not counted)

Each is run once to warm the page cache, then REPEAT times; the best time counts. The ratio is
ours / best peer. usage: compare.py LOAD_WALK INPUT_FOLDER [REPEAT]
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
# input file, goal for ours / best peer, goal for our peak memory in MiB (None: no goal)
INPUTS = [("multiframe.dcm", 0.2, 16), ("nested_items.dcm", 0.5, None)]


def measure(command):
    """(wall seconds, peak RSS in KiB, stdout) of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    output = process.stdout.read().decode()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise SystemExit(f"{' '.join(command)}: exit status {process.returncode}")
    return seconds, usage.ru_maxrss, output


def fields(output):
    return dict(part.split("=", 1) for part in output.split())


def best(command, repeat, own_time=None):
    """The best of repeat runs after a warm-up: (seconds, peak KiB, fields of the last run)."""
    measure(command)
    runs = [measure(command) for _ in range(repeat)]
    if own_time:
        times = [float(own_time(fields(out))) for _, _, out in runs]
    else:
        times = [seconds for seconds, _, _ in runs]
    return min(times), max(rss for _, rss, _ in runs), fields(runs[-1][2])


def main():
    load_walk, folder = sys.argv[1], sys.argv[2]
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    failed = False
    print(f"{'input':18} {'size':>9} {'ours':>10} {'dcmdump':>10} {'pydicom':>10} "
          f"{'ratio':>6} {'goal':>5} {'peak ours':>10} {'dcmdump':>9} {'pydicom':>9}")
    for name, goal, memory_goal in INPUTS:
        path = os.path.join(folder, name)
        ours, ours_rss, ours_fields = best([load_walk, path], repeat)
        dcmdump, dcmdump_rss, _ = best(["dcmdump", "-q", "-M", path], repeat)
        pydicom, pydicom_rss, _ = best([PYTHON, os.path.join(HERE, "pydicom_load.py"), path],
                                       repeat, own_time=lambda f: f["seconds"])
        ratio = ours / min(dcmdump, pydicom)
        peak = int(ours_fields["peak_kib"]) / 1024
        print(f"{name:18} {os.path.getsize(path) / 2**20:7.1f}Mi {ours * 1000:8.1f}ms "
              f"{dcmdump * 1000:8.1f}ms {pydicom * 1000:8.1f}ms {ratio:6.3f} {goal:5.2f} "
              f"{peak:8.1f}Mi {dcmdump_rss / 1024:7.1f}Mi {pydicom_rss / 1024:7.1f}Mi")
        print(f"{'':18} ours in-process: load {float(ours_fields['load_ms']):.2f} ms, walk "
              f"{float(ours_fields['walk_ms']):.2f} ms over {ours_fields['elements']} elements")
        if ratio > goal or (memory_goal is not None and peak >= memory_goal):
            failed = True
            print(f"{'':18} goal missed: ratio at most {goal}"
                  + (f", peak memory under {memory_goal} MiB" if memory_goal else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
