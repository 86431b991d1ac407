"""Side-by-side network benchmark: vtdic store -> vtdic serve beside storescu -> storescp, and
vtdic echo beside echoscu, on 127.0.0.1, in one run so that the ratios compare like with like.

  - one 200 MiB file in one association at 16 KiB and 128 KiB PDUs: MB/s of the sender's whole
    run (start-up, load, association and release included), both receivers writing to disk;
  - 500 small files in one association: files/s;
  - C-ECHO round trips in one association: echoes/s;
  - peak memory (maximum resident set, from /usr/bin/time -v) of both sides of each run;
  - COUNT associations open at once on one vtdic serve (one thread), from association_load
    (one thread as well): how long opening, one C-ECHO on each, and releasing them took.

dcmtk's tools run with TCP_NODELAY=1 in their environment (their own switch; we always set
it), so the ratios compare protocol work rather than Nagle's delay. Every process started here
is ended by its PID, and every wait has a limit.

Each case runs RUNS times, ours and dcmtk's in turn; the table gives rates from the median run
and from the best run of each side (storescp's time varies a lot from run to run).

usage: /usr/bin/python3 run_bench.py OUT_DIR WORK_DIR [RUNS] [COUNT]
"""
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
BIG_PDUS = (16384, 131072)
ECHOES = 20000
PORT_OURS, PORT_PEER = 20110, 20111
LIMIT = 120  # seconds any one program may take


def peak_kib(report):
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
    return int(match.group(1)) if match else 0


def wait_listening(port, process):
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if process.poll() is not None:
            raise RuntimeError(f"server on port {port} ended early")
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.02)
    raise RuntimeError(f"nothing listens on port {port}")


class Server:
    """A server under /usr/bin/time -v: started, and ended by the PID of the server itself."""

    def __init__(self, command, port, log, env=None):
        self.log = log
        self.process = subprocess.Popen(["/usr/bin/time", "-v", *command], env=env,
                                        stdout=subprocess.DEVNULL, stderr=open(log, "w"))
        wait_listening(port, self.process)
        # The connection probe above is an association attempt the server may log; harmless.

    def stop(self):
        children = Path(f"/proc/{self.process.pid}/task/{self.process.pid}/children")
        pids = [int(p) for p in children.read_text().split()] if children.exists() else []
        for pid in pids:
            os.kill(pid, signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            for pid in pids:
                os.kill(pid, signal.SIGKILL)
            self.process.wait(timeout=10)
        return peak_kib(Path(self.log).read_text())


def client(command, env=None):
    """Runs a client under /usr/bin/time -v: (seconds, peak KiB); fails on a non-zero exit."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", *command], env=env, capture_output=True,
                          text=True, timeout=LIMIT)
    seconds = time.perf_counter() - start
    if done.returncode:
        raise RuntimeError(f"{command[0]} failed: {done.stdout}{done.stderr[-2000:]}")
    return seconds, peak_kib(done.stderr), done.stdout


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def pairs(out, work):
    """The two sides of each implementation: server command, sender command, environment."""
    vtdic = str(out / "vtdic")
    dcmtk_env = dict(os.environ, TCP_NODELAY="1")
    rx = work / "rx"

    def ours(pdu):
        return ([vtdic, "serve", str(PORT_OURS), "--out", str(rx), "--pdu", str(pdu)],
                lambda files, pdu=pdu: [vtdic, "store", "--pdu", str(pdu), "127.0.0.1",
                                        str(PORT_OURS), *files], PORT_OURS, None)

    def dcmtk(pdu):
        return (["storescp", "-pdu", str(pdu), "-od", str(rx), str(PORT_PEER)],
                lambda files, pdu=pdu: ["storescu", "-pdu", str(pdu), "+sd", "127.0.0.1",
                                        str(PORT_PEER), *files], PORT_PEER, dcmtk_env)

    return {"vtdic": ours, "dcmtk": dcmtk}, rx


def store_runs(out, work, inputs, runs, pdu, files, name, results):
    """Ours and dcmtk's in turn, runs times: every wall time, the largest peaks."""
    makers, rx = pairs(out, work)
    for _ in range(runs):
        for side, make in makers.items():
            server_command, sender, port, env = make(pdu)
            fresh(rx)
            server = Server(server_command, port, work / f"{side}-server.log", env)
            try:
                seconds, sender_kib, _ = client(sender(files), env)
            finally:
                server_kib = server.stop()
            # Hidden names are not instances (vtdic serve's index lives beside them).
            arrived = sum(1 for name in rx.iterdir() if not name.name.startswith("."))
            if arrived != len(inputs):
                raise RuntimeError(f"{side}: {arrived} of {len(inputs)} files arrived")
            times, peaks = results.setdefault((name, side), ([], [0, 0]))
            times.append(seconds)
            peaks[0], peaks[1] = max(peaks[0], sender_kib), max(peaks[1], server_kib)


def echo_runs(out, work, runs, results):
    makers, rx = pairs(out, work)
    commands = {"vtdic": [str(out / "vtdic"), "echo", "--repeat", str(ECHOES), "127.0.0.1",
                          str(PORT_OURS)],
                "dcmtk": ["echoscu", "--repeat", str(ECHOES), "127.0.0.1", str(PORT_PEER)]}
    for _ in range(runs):
        for side, make in makers.items():
            server_command, _, port, env = make(16384)
            fresh(rx)
            server = Server(server_command, port, work / f"{side}-server.log", env)
            try:
                seconds = client(commands[side], env)[0]
            finally:
                server.stop()
            results.setdefault(("echo", side), ([], [0, 0]))[0].append(seconds)


def load_run(out, work, count):
    rx = fresh(work / "rx")
    server = Server([str(out / "vtdic"), "serve", str(PORT_OURS), "--out", str(rx)], PORT_OURS,
                    work / "load-server.log")
    try:
        seconds, load_kib, report = client([str(out / "association_load"), "127.0.0.1",
                                            str(PORT_OURS), str(count), str(LIMIT // 2)])
    finally:
        server_kib = server.stop()
    return seconds, load_kib, server_kib, report.strip()


def main():
    out, work = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    inputs_dir = work / "inputs"
    subprocess.run(["/usr/bin/python3", str(HERE / "make_inputs.py"), str(inputs_dir)],
                   check=True, stdout=subprocess.DEVNULL, timeout=600)
    big = inputs_dir / "big" / "multiframe.dcm"
    small = sorted((inputs_dir / "small").glob("*.dcm"))
    megabytes = big.stat().st_size / 1e6

    results = {}
    for pdu in BIG_PDUS:
        store_runs(out, work, [big], runs, pdu, [str(big)], f"big{pdu}", results)
    store_runs(out, work, small, runs, 16384, [str(inputs_dir / "small")], "small", results)
    echo_runs(out, work, runs, results)
    load = load_run(out, work, count)

    def line(label, amount, name, memory=True):
        """Rates from the median and the best time of each side, their ratios, the peaks."""
        (ours, ours_peaks), (peer, peer_peaks) = results[(name, "vtdic")], results[(name, "dcmtk")]
        rates = [amount / statistics.median(ours), amount / statistics.median(peer),
                 amount / min(ours), amount / min(peer)]
        text = (f"{label:34} {rates[0]:9.1f} {rates[1]:9.1f} {rates[0] / rates[1]:5.2f}x   "
                f"{rates[2]:9.1f} {rates[3]:9.1f} {rates[2] / rates[3]:5.2f}x")
        if memory:
            text += (f"   {ours_peaks[0] / 1024:5.1f} / {ours_peaks[1] / 1024:5.1f} | "
                     f"{peer_peaks[0] / 1024:5.1f} / {peer_peaks[1] / 1024:5.1f}")
        print(text)

    print(f"{runs} runs of each, ours and dcmtk's in turn; rates from the median and from the best"
          " run;\nmemory: the largest peak resident set of each side over the runs (MiB)")
    print(f"{'benchmark':34} {'vtdic':>9} {'dcmtk':>9} {'ratio':>6}   {'best':>9} {'best':>9}"
          f" {'ratio':>6}   sender / receiver vtdic | dcmtk")
    for pdu in BIG_PDUS:
        line(f"200 MiB file, PDU {pdu // 1024} KiB (MB/s)", megabytes, f"big{pdu}")
    line(f"{len(small)} small files (files/s)", len(small), "small")
    line("C-ECHO in one association (/s)", ECHOES, "echo", memory=False)
    seconds, load_kib, server_kib, report = load
    print(f"{count} associations at once on one vtdic serve thread: {seconds:.2f} s in all, "
          f"client {load_kib / 1024:.1f} MiB, server {server_kib / 1024:.1f} MiB peak\n  {report}")


if __name__ == "__main__":
    main()
