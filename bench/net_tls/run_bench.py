"""TLS C-STORE throughput and associations per second, ours beside dcmtk's, in one run.

Four pairs send one large file (default 200 MB) over TLS with 128 KiB PDUs, each receiver
writing it to disk: storescu +tls -> storescp +tls (the anchor), vtdic store --tls ->
storescp +tls, storescu +tls -> vtdic serve --tls, and vtdic store --tls -> vtdic serve --tls.
Then N associations (one C-ECHO each, a fresh TLS handshake each) from echoscu +tls and from
vtdic echo --tls against storescp +tls and vtdic serve --tls. Each figure is the best of three
runs; every received file is compared with the one sent. dcmtk runs with TCP_NODELAY=1, as it
leaves Nagle on otherwise. Every process started here is ended by its process id.

usage: run_bench.py VTDIC WORK_DIR MEGABYTES ASSOCIATIONS"""
import os
import shutil
import subprocess
import sys
import time

import numpy
import pydicom
from pydicom.dataset import FileDataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

# The interop tests' helpers: ports, waiting for a listener, the test certificates.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "interop"))
from check_dimse import free_port, wait_listening  # noqa: E402
from check_tls import make_certificates  # noqa: E402

PDU = "131072"
RUNS = 3


def make_image(path, megabytes):
    """A secondary capture of 16-bit samples, megabytes of pixel data in one frame."""
    side = int((megabytes * 1e6 / 2) ** 0.5)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
    meta.MediaStorageSOPInstanceUID = generate_uid()
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = FileDataset(path, {}, file_meta=meta, preamble=b"\0" * 128)
    ds.SOPClassUID = meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = meta.MediaStorageSOPInstanceUID
    ds.Modality = "OT"
    ds.PatientName = "Bench^TLS"
    ds.Rows = ds.Columns = side
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 0
    ds.PixelData = numpy.random.default_rng(1).integers(0, 65535, side * side,
                                                        dtype=numpy.uint16).tobytes()
    ds.save_as(path, write_like_original=False)
    return ds.SOPInstanceUID


class Server:
    def __init__(self, command, log):
        self.process = subprocess.Popen(command, stdout=open(log, "wb"), stderr=subprocess.STDOUT,
                                        env=dict(os.environ, TCP_NODELAY="1"))

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def timed(command):
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, timeout=600,
                          env=dict(os.environ, TCP_NODELAY="1"))
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed: {done.stdout[-500:]} {done.stderr[-500:]}")
    return elapsed


def servers(vtdic, cert, folder):
    dcmtk_tls = ["+tls", cert("srv.key"), cert("srv.pem"), "-pw", "+cf", cert("ca.pem")]
    return {
        "storescp": lambda port: ["storescp", "-pdu", PDU, *dcmtk_tls, "-od", folder, str(port)],
        "vtdic serve": lambda port: [vtdic, "serve", "--pdu", PDU, "--tls", cert("srv.key"),
                                     cert("srv.pem"), "--ca", cert("ca.pem"), str(port), "--out",
                                     folder],
    }


def clients(vtdic, cert):
    dcmtk_tls = ["+tls", cert("cli.key"), cert("cli.pem"), "-pw", "+cf", cert("ca.pem")]
    ours = ["--tls", cert("cli.key"), cert("cli.pem"), "--ca", cert("ca.pem")]
    return {
        "storescu": lambda port, f: ["storescu", "-pdu", PDU, *dcmtk_tls, "127.0.0.1", str(port), f],
        "vtdic store": lambda port, f: [vtdic, "store", "--pdu", PDU, *ours, "127.0.0.1",
                                        str(port), f],
        "echoscu": lambda port, f: ["echoscu", *dcmtk_tls, "127.0.0.1", str(port)],
        "vtdic echo": lambda port, f: [vtdic, "echo", *ours, "127.0.0.1", str(port)],
    }


def pixels(path):
    """The pixel data of a file: each receiver writes a meta group and encoding of its own."""
    return pydicom.dcmread(path).PixelData


def received_file(folder, uid):
    names = [n for n in os.listdir(folder) if uid in n]
    return os.path.join(folder, names[0]) if len(names) == 1 else None


def main(argv):
    vtdic, work, megabytes, count = os.path.abspath(argv[1]), argv[2], float(argv[3]), int(argv[4])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "certificates"))
    cert = make_certificates(os.path.join(work, "certificates"))
    image = os.path.join(work, "big.dcm")
    uid = make_image(image, megabytes)
    size_mb = os.path.getsize(image) / 1e6
    sent = pixels(image)
    rx = os.path.join(work, "rx")
    scps = servers(vtdic, cert, rx)
    scus = clients(vtdic, cert)
    print(f"one file of {size_mb:.1f} MB, PDU {PDU}, best of {RUNS}; {count} associations")
    results = {}
    for scp_name, scp in scps.items():
        for scu_name in ("storescu", "vtdic store", "echoscu", "vtdic echo"):
            os.makedirs(rx, exist_ok=True)
            port = free_port()
            server = Server(scp(port), os.path.join(work, f"{scp_name}-{scu_name}.log".replace(" ", "_")))
            try:
                if not wait_listening(port):
                    raise RuntimeError(f"{scp_name} does not listen")
                if "echo" in scu_name:
                    best = min(sum(timed(scus[scu_name](port, None)) for _ in range(count))
                               for _ in range(RUNS))
                    results[(scu_name, scp_name)] = count / best
                    print(f"{scu_name:12} -> {scp_name:12} {count / best:8.1f} associations/s")
                    continue
                times = []
                for _ in range(RUNS):
                    for name in os.listdir(rx):
                        os.unlink(os.path.join(rx, name))
                    times.append(timed(scus[scu_name](port, image)))
                    got = received_file(rx, uid)
                    if not got or pixels(got) != sent:
                        raise RuntimeError(f"{scu_name} -> {scp_name}: the data set differs")
                results[(scu_name, scp_name)] = size_mb / min(times)
                print(f"{scu_name:12} -> {scp_name:12} {size_mb / min(times):8.1f} MB/s")
            finally:
                server.stop()
                shutil.rmtree(rx, ignore_errors=True)
    anchor = results[("storescu", "storescp")]
    for pair in (("vtdic store", "storescp"), ("storescu", "vtdic serve"),
                 ("vtdic store", "vtdic serve")):
        print(f"ratio {pair[0]} -> {pair[1]} / anchor: {results[pair] / anchor:.2f}")
    echo_anchor = results[("echoscu", "storescp")]
    for pair in (("vtdic echo", "storescp"), ("echoscu", "vtdic serve"),
                 ("vtdic echo", "vtdic serve")):
        print(f"associations ratio {pair[0]} -> {pair[1]} / anchor: "
              f"{results[pair] / echo_anchor:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
