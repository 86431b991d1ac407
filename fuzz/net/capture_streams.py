"""Writes the PDU stream harness's seeds from captured connections. dcmtk's echoscu, storescu
and findscu talk to `vtdic serve`, and `vtdic echo` and `vtdic store` to storescp, while
tshark captures their ports; each connection gives one seed, cut at 64 KiB: the bytes our side
received (the requester's from dcmtk's tools, the acceptor's from storescp). Runs in a network
namespace of its own when it may (root), so the capture holds only these connections.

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

SERVE_PORT, STORESCP_PORT, REFUSING_PORT = 21017, 21019, 21021
LIMIT = 60
MAX_SEED = 64 * 1024

# Seed name, the port, and the command that makes it (SAMPLE stands for the sample file).
DCMTK_TO_SERVE = [
    ("echo", ["echoscu"]),
    ("echo_repeat", ["echoscu", "--repeat", "3"]),
    ("echo_abort", ["echoscu", "--abort"]),
    ("echo_many_contexts", ["echoscu", "-ppc", "16", "-pts", "8"]),
    ("store_implicit", ["storescu", "-xi", "SAMPLE"]),
    ("store_explicit", ["storescu", "-xe", "SAMPLE"]),
    ("store_big_endian", ["storescu", "-xb", "SAMPLE"]),
    ("store_deflate", ["storescu", "-xd", "SAMPLE"]),
    ("store_small_pdus", ["storescu", "-pdu", "4096", "SAMPLE"]),
    ("find_refused", ["findscu", "-W", "-k", "ScheduledProcedureStepSequence[0].Modality"]),
]
OURS_TO_STORESCP = [
    ("answer_echo", STORESCP_PORT, ["echo"]),
    ("answer_store", STORESCP_PORT, ["store", "SAMPLE"]),
    ("answer_refused", REFUSING_PORT, ["echo"]),
]


def streams(pcap):
    """The bytes each side sent, (requester, acceptor), of every TCP connection in the
    capture that carried any, in order."""
    count = subprocess.run(["tshark", "-r", pcap, "-T", "fields", "-e", "tcp.stream"],
                           capture_output=True, text=True, timeout=LIMIT).stdout.split()
    result = []
    for number in sorted({int(n) for n in count}):
        text = subprocess.run(["tshark", "-r", pcap, "-q", "-z", f"follow,tcp,raw,{number}"],
                              capture_output=True, text=True, timeout=LIMIT).stdout
        # After the two "Node" lines: one hex line per segment, the acceptor's indented.
        lines = text.splitlines()
        start = max(i for i, line in enumerate(lines) if line.startswith("Node 1:")) + 1
        sent = (bytearray(), bytearray())
        for line in lines[start:]:
            if line.startswith("="):
                break
            if line:
                sent[line.startswith("\t")].extend(bytes.fromhex(line.strip()))
        if sent[0] or sent[1]:  # the listening probes send nothing
            result.append((bytes(sent[0]), bytes(sent[1])))
    return result


def main(argv):
    run_in_own_network()
    vtdic, sample, out = argv[1:4]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="nserv_capture_")
    servers = []
    try:
        pcap = os.path.join(work, "run.pcapng")
        ports = " or ".join(f"tcp port {p}" for p in (SERVE_PORT, STORESCP_PORT, REFUSING_PORT))
        capture = subprocess.Popen(["tshark", "-i", "lo", "-f", ports, "-w", pcap, "-a",
                                    "duration:120"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, text=True)
        for line in capture.stderr:
            if "Capturing on" in line:
                break
        time.sleep(1)  # dumpcap reports before its filter is in place
        os.makedirs(os.path.join(work, "served"))
        for command in ([vtdic, "serve", str(SERVE_PORT), "--out", os.path.join(work, "served")],
                        ["storescp", "--ignore", str(STORESCP_PORT)],
                        ["storescp", "--refuse", str(REFUSING_PORT)]):
            servers.append(subprocess.Popen(command, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL))
        try:
            for port in (SERVE_PORT, STORESCP_PORT, REFUSING_PORT):
                if not wait_listening(port):
                    print(f"nothing listens on {port}")
                    return 1
            seeds = []  # name and the side (0 requester, 1 acceptor) our side received
            for name, command in DCMTK_TO_SERVE:
                arguments = [sample if a == "SAMPLE" else a for a in command[1:]]
                subprocess.run([command[0], "127.0.0.1", str(SERVE_PORT)] + arguments,
                               capture_output=True, timeout=LIMIT)
                seeds.append((name, 0))
            for name, port, command in OURS_TO_STORESCP:
                arguments = [sample if a == "SAMPLE" else a for a in command[1:]]
                subprocess.run([vtdic, command[0], "127.0.0.1", str(port)] + arguments,
                               capture_output=True, timeout=LIMIT)
                seeds.append((name, 1))
        finally:
            for server in servers:
                server.terminate()
                server.wait(10)
            time.sleep(0.5)
            capture.send_signal(signal.SIGINT)
            capture.wait(LIMIT)
        captured = streams(pcap)
        if len(captured) != len(seeds):
            print(f"{len(captured)} connections captured for {len(seeds)} cases")
            return 1
        for (name, side), sides in zip(seeds, captured):
            with open(os.path.join(out, name), "wb") as f:
                f.write(sides[side][:MAX_SEED])
            print(f"{name}: {len(sides[side])} bytes")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
