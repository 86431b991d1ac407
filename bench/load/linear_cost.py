#!/usr/bin/python3
"""Times what must cost in proportion to its input, side by side with the peers, on the inputs
that linear_inputs.py writes:

  element order  load_walk (LoadDS and a walk over every element) of ordered.dcm, crafted.dcm
                 and shuffled.dcm (120,000 elements each), beside dcmdump -q -M and pydicom
                 (pydicom_load.py). Goal: our load of crafted.dcm, timed inside the process, at
                 most 2 times that of ordered.dcm. shuffled.dcm is informative, and dcmdump is
                 not run on it: it takes minutes there.
  values         value_reads: all 120,000 values of the DS Contour Data (3006,0050) of
                 contour.dcm as doubles and as display text, beside pydicom_values.py (the
                 conversion pydicom makes on first access, and the values as text). Goal: each
                 at most 0.5 of pydicom's time.

Each program is run once to warm the page cache, then REPEAT times; the best time counts.
usage: linear_cost.py BIN_FOLDER INPUT_FOLDER [REPEAT]   (BIN_FOLDER holds load_walk, value_reads)
"""
import os
import subprocess
import sys

from compare import fields, measure

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
ORDER_GOAL = 2.0
VALUES_GOAL = 0.5
CONTOUR_DATA = "30060050"


def best_fields(command, repeat, keys):
    """The best (smallest) of each key's value over repeat runs after a warm-up, and the best
    wall time of the whole process."""
    measure(command, True)
    runs = [measure(command, True) for _ in range(repeat)]
    best = {key: min(float(fields(out)[key]) for _, out in runs) for key in keys}
    best["process"] = min(seconds for seconds, _ in runs)
    return best


def best_process(command, repeat):
    measure(command, False)
    return min(measure(command, False)[0] for _ in range(repeat))


def element_order(bin_folder, folder, repeat):
    load_walk = os.path.join(bin_folder, "load_walk")
    print(f"{'element order':15} {'ours load':>10} {'ours':>9} {'dcmdump':>9} {'pydicom':>9}")
    loads = {}
    for name in ("ordered.dcm", "crafted.dcm", "shuffled.dcm"):
        path = os.path.join(folder, name)
        ours = best_fields([load_walk, path], repeat, ["load_ms"])
        dcmdump = (f"{best_process(['dcmdump', '-q', '-M', path], repeat) * 1000:7.1f}ms"
                   if name != "shuffled.dcm" else f"{'-':>9}")
        python = best_fields([PYTHON, os.path.join(HERE, "pydicom_load.py"), path], repeat,
                             ["seconds"])["seconds"]
        loads[name] = ours["load_ms"]
        print(f"{name:15} {ours['load_ms']:8.1f}ms {ours['process'] * 1000:7.1f}ms {dcmdump} "
              f"{python * 1000:7.1f}ms")
    ratio = loads["crafted.dcm"] / loads["ordered.dcm"]
    met = ratio <= ORDER_GOAL
    print(f"crafted / ordered (our load): {ratio:.2f}, goal at most {ORDER_GOAL:.1f}: "
          f"{'met' if met else 'MISSED'}; shuffled / ordered: "
          f"{loads['shuffled.dcm'] / loads['ordered.dcm']:.2f}\n")
    return met


def values(bin_folder, folder, repeat):
    path = os.path.join(folder, "contour.dcm")
    ours = best_fields([os.path.join(bin_folder, "value_reads"), path, CONTOUR_DATA], repeat,
                       ["doubles_ms", "by_index_ms", "text_ms"])
    theirs = best_fields([PYTHON, os.path.join(HERE, "pydicom_values.py"), path, CONTOUR_DATA],
                         repeat, ["doubles_seconds", "text_seconds"])
    print(f"{'values (120,000 DS)':22} {'ours':>9} {'pydicom':>9} {'ratio':>6} {'goal':>5}")
    met = True
    for label, mine, python in (("as doubles", ours["doubles_ms"], theirs["doubles_seconds"]),
                                ("as text", ours["text_ms"], theirs["text_seconds"])):
        ratio = mine / 1000 / python
        met &= ratio <= VALUES_GOAL
        print(f"{label:22} {mine:7.1f}ms {python * 1000:7.1f}ms {ratio:6.3f} {VALUES_GOAL:5.2f} "
              f"{'met' if ratio <= VALUES_GOAL else 'MISSED'}")
    print(f"{'as doubles, by index':22} {ours['by_index_ms']:7.1f}ms "
          f"(GetDoubleValue once per value, from a fresh parse)")
    return met


def main():
    bin_folder, folder = sys.argv[1], sys.argv[2]
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    met = element_order(bin_folder, folder, repeat)
    met &= values(bin_folder, folder, repeat)
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
