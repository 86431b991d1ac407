"""Running our programs and the peers' from the interop tests."""
import os
import socket
import subprocess
import sys
import time

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


class Programs:
    """Our programs in the build's output folder."""

    def __init__(self, folder):
        self.vtdic = os.path.join(folder, "vtdic")
        self.canon = os.path.join(folder, "vtdic_canon")


def run(command, timeout=120):
    return subprocess.run(command, capture_output=True, timeout=timeout)


def crash_of(process):
    """A description of how the process crashed, or None: a signal, a sanitizer report, or an
    exit status our programs never use (they exit 0, 1 or 2)."""
    stderr = process.stderr.decode("utf-8", "replace")
    if process.returncode < 0:
        return f"killed by signal {-process.returncode}: {stderr[-2000:]}"
    if any(mark in stderr for mark in SANITIZER_MARKS):
        return f"sanitizer report: {stderr[-2000:]}"
    if process.returncode not in (0, 1, 2):
        return f"exit status {process.returncode}: {stderr[-2000:]}"
    return None


def lines(process):
    return process.stdout.decode("utf-8", "replace").splitlines()


def run_file_check(check_class, argv):
    """main() of a per-file check: BIN_DIR WORK_DIR FILES_DIR FILE; prints the check's notes and
    problems and gives the exit status."""
    bin_dir, work, root, name = argv[1:5]
    path = name if os.path.isabs(name) else os.path.join(root, name)
    os.makedirs(work, exist_ok=True)
    check = check_class(Programs(bin_dir), work, name, path)
    check.run()
    for note in check.notes:
        print(note)
    for problem in check.problems:
        print("FAIL:", problem)
    return 1 if check.problems else 0


def report(results, noun="files"):
    """Prints the problems of each checked input ((label, problems) pairs; problems None: not
    compared) and a summary; the exit status: 1 when one had problems or none was compared."""
    failed = compared = 0
    for label, problems in results:
        if problems is None:
            continue
        compared += 1
        if problems:
            failed += 1
            print(f"{label}:")
            for problem in problems:
                print(f"  {problem}")
    print(f"{compared} {noun} compared, {failed} with differences")
    return 1 if failed or compared == 0 else 0


def wait_listening(port):
    """Whether something listens on 127.0.0.1:port within 10 seconds."""
    end = time.time() + 10
    while time.time() < end:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.05)
    return False


def run_in_own_network():
    """Runs this script again in a network namespace of its own with its loopback up, and
    exits with its status, when the machine allows it (root, namespaces): dcmtk's servers
    listen on every address, so there they are reachable only on that loopback and no port
    clashes with anyone's. Returns, and everything stays on the host's 127.0.0.1, inside the
    namespace already or where it cannot be made."""
    if os.environ.get("VTDIC_OWN_NETWORK") or os.geteuid() != 0:
        return
    if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
        return
    env = dict(os.environ, VTDIC_OWN_NETWORK="1")
    script = 'ip link set lo up && exec "$@"'
    done = subprocess.run(["unshare", "-n", "sh", "-c", script, "sh", sys.executable] + sys.argv,
                          env=env)
    sys.exit(done.returncode)
