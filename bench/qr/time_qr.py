"""Times indexing and a wildcard C-FIND, vtdic serve beside dcmqridx and dcmqrscp, on the files
make_files.py wrote. Started processes are ended by their ids; every wait is bounded.

usage: time_qr.py BIN_DIR INPUTS REPEAT"""
import glob
import os
import shutil
import socket
import subprocess
import sys
import time

KEYS = ["-k", "PatientName=*SMITH*", "-k", "StudyInstanceUID", "-k", "PatientID"]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listening(port, limit):
    end = time.time() + limit
    while time.time() < end:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.01)
    return False


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def serve_start(vtdic, folder):
    """Seconds from vtdic serve's start until it listens (its index is up to date then)."""
    port = free_port()
    begin = time.perf_counter()
    process = subprocess.Popen([vtdic, "serve", str(port), "--out", folder, "--aet", "QRSCP"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ok = listening(port, 600)
    seconds = time.perf_counter() - begin
    return process, port, seconds if ok else None


def best_query(vtdic, port, repeat):
    """The best time of findscu and of vtdic find for the query, with their match counts.
    findscu's time includes its start (loading its dictionary) and the waits Nagle's algorithm
    puts between the pieces of a PDU it writes; vtdic find's shows the server better."""
    clients = {
        "findscu": (["findscu", "-S", "-aec", "QRSCP", "-k", "QueryRetrieveLevel=STUDY"] + KEYS +
                    ["127.0.0.1", str(port)], b"Find Response:"),
        "vtdic find": ([vtdic, "find", "--call", "QRSCP", "127.0.0.1", str(port)] + KEYS,
                       b"match "),
    }
    results = {}
    for name, (command, mark) in clients.items():
        best, matches = None, 0
        for _ in range(repeat):
            begin = time.perf_counter()
            done = subprocess.run(command, capture_output=True, timeout=600)
            seconds = time.perf_counter() - begin
            matches = (done.stdout + done.stderr).count(mark)
            best = seconds if best is None else min(best, seconds)
        results[name] = (best, matches)
    return results


def main(bin_dir, inputs, repeat):
    vtdic = os.path.join(bin_dir, "vtdic")
    files = sorted(glob.glob(os.path.join(inputs, "files", "*.dcm")))
    ours_folder = os.path.join(inputs, "served")
    shutil.rmtree(ours_folder, ignore_errors=True)
    shutil.copytree(os.path.join(inputs, "files"), ours_folder)
    db = os.path.join(inputs, "dcmqrscp", "QRSCP")
    shutil.rmtree(os.path.dirname(db), ignore_errors=True)
    os.makedirs(db)

    process, port, first = serve_start(vtdic, ours_folder)
    stop(process)
    process, port, again = serve_start(vtdic, ours_folder)
    ours_query = best_query(vtdic, port, repeat)
    stop(process)

    begin = time.perf_counter()
    indexed = subprocess.run(["dcmqridx", db] + files, capture_output=True, timeout=1800)
    dcmqridx = time.perf_counter() - begin
    if indexed.returncode:
        sys.exit(f"dcmqridx failed ({indexed.returncode}): {indexed.stderr[-300:]}")
    theirs_port = free_port()
    config = os.path.join(inputs, "dcmqrscp.cfg")
    with open(config, "w") as f:
        f.write(f"NetworkTCPPort = {theirs_port}\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                f"AETable BEGIN\nQRSCP {db} RW (500, 2048mb) ANY\nAETable END\n")
    qrscp = subprocess.Popen(["dcmqrscp", "-c", config], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    try:
        listening(theirs_port, 30)
        theirs_query = best_query(vtdic, theirs_port, repeat)
    finally:
        stop(qrscp)

    print(f"{len(files)} files")
    print(f"index from nothing: vtdic serve {first:8.3f} s   dcmqridx {dcmqridx:8.3f} s   "
          f"ours/dcmtk {first / dcmqridx:.3f}")
    print(f"start with an index: vtdic serve {again:8.3f} s")
    for client in ours_query:
        (ours, ours_matches), (theirs, theirs_matches) = ours_query[client], theirs_query[client]
        print(f"study C-FIND PatientName=*SMITH* by {client} (best of {repeat}): vtdic serve "
              f"{ours * 1000:7.1f} ms ({ours_matches} matches)   dcmqrscp {theirs * 1000:7.1f} ms "
              f"({theirs_matches} matches)   ours/dcmtk {ours / theirs:.3f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
