"""Writes the PDU stream harness's seeds: dcmtk's echoscu, storescu and findscu talk to
`vtdic serve` while tshark captures the port, and each connection's requester side (the bytes
vtdic serve received) becomes one seed, cut at 64 KiB. Runs in a network namespace of its own
when it may (root), so the capture holds only these connections.

usage: capture_streams.py VTDIC SAMPLE_FILE OUTPUT_FOLDER"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "interop"))
from runner import run_in_own_network, wait_listening  # noqa: E402

PORT = 21017
LIMIT = 60
MAX_SEED = 64 * 1024

# Seed name and the dcmtk command that makes it; the address, the port and, for storescu,
# the sample file follow.
CASES = [
    ("echo", ["echoscu"]),
    ("echo_repeat", ["echoscu", "--repeat", "3"]),
    ("echo_abort", ["echoscu", "--abort"]),
    ("echo_many_contexts", ["echoscu", "-ppc", "16", "-pts", "8"]),
    ("store_implicit", ["storescu", "-xi"]),
    ("store_explicit", ["storescu", "-xe"]),
    ("store_big_endian", ["storescu", "-xb"]),
    ("store_deflate", ["storescu", "-xd"]),
    ("store_small_pdus", ["storescu", "-pdu", "4096"]),
    ("find_refused", ["findscu", "-S", "-k", "QueryRetrieveLevel=STUDY", "-k", "PatientID"]),
]


def streams(pcap):
    """The requester's bytes of each TCP connection in the capture, in order."""
    count = subprocess.run(["tshark", "-r", pcap, "-T", "fields", "-e", "tcp.stream"],
                           capture_output=True, text=True, timeout=LIMIT).stdout.split()
    result = []
    for number in sorted({int(n) for n in count}):
        text = subprocess.run(["tshark", "-r", pcap, "-q", "-z", f"follow,tcp,raw,{number}"],
                              capture_output=True, text=True, timeout=LIMIT).stdout
        # After the two "Node" lines: one hex line per segment, the acceptor's indented.
        lines = text.splitlines()
        start = max(i for i, line in enumerate(lines) if line.startswith("Node 1:")) + 1
        sent = bytearray()
        for line in lines[start:]:
            if line.startswith("="):
                break
            if line and not line.startswith("\t"):
                sent += bytes.fromhex(line.strip())
        result.append(bytes(sent))
    return result


def main(argv):
    run_in_own_network()
    vtdic, sample, out = argv[1:4]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="nserv_capture_")
    try:
        served = os.path.join(work, "served")
        os.makedirs(served)
        pcap = os.path.join(work, "run.pcapng")
        capture = subprocess.Popen(["tshark", "-i", "lo", "-f", f"tcp port {PORT}", "-w", pcap,
                                    "-a", "duration:120"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        for line in capture.stderr:
            if "Capturing on" in line:
                break
        serve = subprocess.Popen([vtdic, "serve", str(PORT), "--out", served],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_listening(PORT):
                print("vtdic serve does not listen")
                return 1
            names = []
            for name, command in CASES:
                subprocess.run(command + ["127.0.0.1", str(PORT)] +
                               ([sample] if command[0] == "storescu" else []),
                               capture_output=True, timeout=LIMIT)
                names.append(name)
        finally:
            serve.terminate()
            serve.wait(10)
            time.sleep(0.5)
            capture.send_signal(signal.SIGINT)
            capture.wait(LIMIT)
        captured = [s for s in streams(pcap) if s]  # the listening probe sent nothing
        if len(captured) != len(names):
            print(f"{len(captured)} connections captured for {len(names)} cases")
            return 1
        for name, data in zip(names, captured):
            with open(os.path.join(out, name), "wb") as f:
                f.write(data[:MAX_SEED])
            print(f"{name}: {len(data)} bytes")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
