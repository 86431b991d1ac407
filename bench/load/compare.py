#!/usr/bin/python3
"""Times our load (load_walk: LoadDS and a walk over every element) side by side with dcmdump
and pydicom on the same inputs and prints times, ratios and peak memory.

  ours     load_walk FILE: wall time of the whole process
  dcmdump  dcmdump -q -M FILE > /dev/null: dcmtk's parse and dump of every element, long values
           (pixel data) left in the file as ours are; wall time of the whole process
  pydicom  dcmread(FILE), defer_size unset, and iterall() over every element, timed inside the
           interpreter (its start and the import of pydicom are not counted)

  dump     the walk over every value as vtdic dump does it (vtdic dump FILE > /dev/null) beside
           dcmdump -q FILE > /dev/null and pydicom_load.py --dump (every element rendered as
           pydicom prints it); whole processes, pydicom timed inside the interpreter as above

  save     vtdic convert FILE OUT beside dcmconv FILE OUT: load and save in the input's own
           encoding into a new file (whole processes; informative, no goal)

The ratio is ours / best peer, whole processes compared (each program's start-up and
dictionary set-up included; pydicom's time has none), and the goals are checked on it. For
scale it also prints what each program takes for minimal.dcm (a meta group and two elements:
its start-up) and our load and walk timed inside the process.

Each is run once to warm the page cache, then REPEAT times; the best time counts. Peak memory
is measured in one more run under /usr/bin/time (a process started by this script directly
would inherit the interpreter's resident size in its peak).
usage: compare.py LOAD_WALK INPUT_FOLDER [REPEAT]   (the vtdic tool is LOAD_WALK's neighbour)
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
MINIMAL = "minimal.dcm"
# input file, goal for ours / best peer, goal for our peak memory in MiB (None: no goal)
INPUTS = [("multiframe.dcm", 0.2, 16), ("nested_items.dcm", 0.5, None)]
# input file, goal for the dump's ours / best peer (None: no goal)
DUMPS = [("nested_deep.dcm", 0.5), ("nested_items.dcm", None)]


def measure(command, capture):
    """(wall seconds, stdout) of one run; stdout goes to /dev/null unless captured."""
    start = time.perf_counter()
    process = subprocess.run(command, stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if process.returncode != 0:
        raise SystemExit(f"{' '.join(command)}: exit status {process.returncode}")
    return seconds, process.stdout.decode() if capture else ""


def peak_memory(command):
    """Peak resident memory of one run in MiB, as /usr/bin/time reports it."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        return int(report.read().split()[-1]) / 1024


def fields(output):
    return dict(part.split("=", 1) for part in output.split())


class Program:
    def __init__(self, name, command, capture=True, own_time=False):
        self.name, self.command, self.capture, self.own_time = name, command, capture, own_time

    def best(self, path, repeat):
        """The best of repeat runs after a warm-up: (seconds, peak MiB, fields of a run)."""
        command = self.command + [path]
        measure(command, self.capture)
        runs = [measure(command, self.capture) for _ in range(repeat)]
        if self.own_time:
            times = [float(fields(out)["seconds"]) for _, out in runs]
        else:
            times = [seconds for seconds, _ in runs]
        return min(times), peak_memory(command), fields(runs[-1][1])


def best_save(command, path, repeat):
    """The best wall time of repeat runs of command FILE OUT, each into a new output file."""
    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "out.dcm")
        times = []
        for _ in range(repeat + 1):
            if os.path.exists(output):
                os.remove(output)
            times.append(measure(command + [path, output], False)[0])
        return min(times[1:])


def compare_saves(tool, folder, repeat):
    print(f"{'save':17} {'ours':>9} {'dcmconv':>9} {'ratio':>6}")
    for name, _, _ in INPUTS:
        path = os.path.join(folder, name)
        mine = best_save([tool, "convert"], path, repeat)
        theirs = best_save(["dcmconv"], path, repeat)
        print(f"{name:17} {mine * 1000:7.1f}ms {theirs * 1000:7.1f}ms {mine / theirs:6.3f}")


def compare_dumps(tool, folder, repeat):
    """The every-value walk side by side; True when a goal was missed."""
    ours = Program("ours", [tool, "dump"], capture=False)
    dcmdump = Program("dcmdump", ["dcmdump", "-q"], capture=False)
    pydicom = Program("pydicom", [PYTHON, os.path.join(HERE, "pydicom_load.py"), "--dump"],
                      own_time=True)
    print(f"{'dump':17} {'ours':>9} {'dcmdump':>9} {'pydicom':>9} {'ratio':>6} {'goal':>5}")
    failed = False
    for name, goal in DUMPS:
        path = os.path.join(folder, name)
        mine, mine_rss, _ = ours.best(path, repeat)
        theirs, theirs_rss, _ = dcmdump.best(path, repeat)
        python, python_rss, _ = pydicom.best(path, repeat)
        ratio = mine / min(theirs, python)
        verdict = "" if goal is None else f"{goal:5.2f} {'met' if ratio <= goal else 'MISSED'}"
        failed |= goal is not None and ratio > goal
        print(f"{name:17} {mine * 1000:7.1f}ms {theirs * 1000:7.1f}ms {python * 1000:7.1f}ms "
              f"{ratio:6.3f} {verdict}")
        print(f"{'':17} peak memory: ours {mine_rss:.1f} MiB, dcmdump {theirs_rss:.1f} MiB, "
              f"pydicom {python_rss:.1f} MiB")
    print()
    return failed


def main():
    load_walk, folder = sys.argv[1], sys.argv[2]
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    ours = Program("ours", [load_walk])
    dcmdump = Program("dcmdump", ["dcmdump", "-q", "-M"], capture=False)
    pydicom = Program("pydicom", [PYTHON, os.path.join(HERE, "pydicom_load.py")], own_time=True)
    minimal = os.path.join(folder, MINIMAL)
    print(f"start-up (minimal.dcm): ours {ours.best(minimal, repeat)[0] * 1000:.1f} ms, "
          f"dcmdump {dcmdump.best(minimal, repeat)[0] * 1000:.1f} ms\n")
    print(f"{'input':17} {'ours':>9} {'dcmdump':>9} {'pydicom':>9} {'ratio':>6} {'goal':>5}")
    failed = False
    for name, goal, memory_goal in INPUTS:
        path = os.path.join(folder, name)
        mine, mine_rss, mine_fields = ours.best(path, repeat)
        theirs, theirs_rss, _ = dcmdump.best(path, repeat)
        python, python_rss, _ = pydicom.best(path, repeat)
        ratio = mine / min(theirs, python)
        met = ratio <= goal
        memory_met = memory_goal is None or mine_rss < memory_goal
        failed |= not met or not memory_met
        print(f"{name:17} {mine * 1000:7.1f}ms {theirs * 1000:7.1f}ms {python * 1000:7.1f}ms "
              f"{ratio:6.3f} {goal:5.2f} {'met' if met else 'MISSED'}")
        print(f"{'':17} peak memory: ours {mine_rss:.1f} MiB"
              + (f" (goal under {memory_goal} MiB: {'met' if memory_met else 'MISSED'})"
                 if memory_goal else "")
              + f", dcmdump {theirs_rss:.1f} MiB, pydicom {python_rss:.1f} MiB")
        inside = (float(mine_fields["load_ms"]) + float(mine_fields["walk_ms"])) / 1000
        print(f"{'':17} ours inside the process: load {float(mine_fields['load_ms']):.2f} ms + "
              f"walk {float(mine_fields['walk_ms']):.2f} ms over {mine_fields['elements']} "
              f"elements of a {os.path.getsize(path) / 2**20:.1f} MiB file "
              f"({inside / min(theirs, python):.3f} of the best peer)\n")
    tool = os.path.join(os.path.dirname(load_walk), "vtdic")
    failed |= compare_dumps(tool, folder, repeat)
    compare_saves(tool, folder, min(repeat, 5))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
