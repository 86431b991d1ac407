"""DIMSE both ways with dcmtk on 127.0.0.1: echoscu and storescu against `vtdic serve`,
`vtdic echo` and `vtdic store` against storescp, `vtdic store` against `vtdic serve` with
several requests outstanding, and `vtdic echo` against wlmscpfs and dcmqrscp, in a network namespace of its own when the machine allows it. Received data sets
are compared with what was sent: byte for byte when the transfer syntax stayed, element by
element otherwise. Every process started here is ended by its process id; every wait has a
time limit.

usage: check_dimse.py BIN_DIR WORK_DIR PYDICOM_FILES"""
import os
import shutil
import socket
import subprocess
import sys

import pydicom

from runner import Programs, crash_of, run_in_own_network, wait_listening

LIMIT = 60  # seconds for any one peer run
FILES = ["CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm", "JPEG2000.dcm",
         "SC_rgb_rle.dcm", "image_dfl.dcm", "liver_1frame.dcm"]

problems = []


def free_port():
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


def data_set_bytes(path):
    """The bytes after the meta group of a DICOM file (whose group length comes first)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[128:132] != b"DICM" or data[132:136] != b"\x02\x00\x00\x00":
        return None
    length = int.from_bytes(data[140:144], "little")
    return data[144 + length:]


def comparable(element, swap):
    """An element's value as bytes of one byte order: OW and OF values are kept in the
    order of the file they came from."""
    if swap and element.VR in ("OW", "OF", "OL") and isinstance(element.value, bytes):
        width = {"OW": 2, "OF": 4, "OL": 4}[element.VR]
        value = element.value
        return b"".join(value[i:i + width][::-1] for i in range(0, len(value), width))
    return element.value


def same_data_set(sent, received, what):
    """The same elements with the same values. Trailing padding (FFFC,FFFC) is left out: dcmtk
    and our writer both drop it when they encode a data set again."""
    a = pydicom.dcmread(sent)
    b = pydicom.dcmread(received)
    a_syntax, b_syntax = a.file_meta.TransferSyntaxUID, b.file_meta.TransferSyntaxUID
    swap = (a_syntax == "1.2.840.10008.1.2.2") != (b_syntax == "1.2.840.10008.1.2.2")
    for element in a:
        if element.tag == 0xFFFCFFFC:
            continue
        if element.tag not in b:
            problems.append(f"{what}: {element.tag} missing")
            return
        if comparable(element, swap) != b[element.tag].value:
            problems.append(f"{what}: {element.tag} differs")
            return
    extra = [e.tag for e in b if e.tag not in a]
    if extra:
        problems.append(f"{what}: elements added: {extra}")


class Started:
    """A background process, ended by its id."""

    def __init__(self, command, log):
        self.log = log
        self.process = subprocess.Popen(command, stdout=open(log, "wb"), stderr=subprocess.STDOUT)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return open(self.log, "rb").read().decode("utf-8", "replace")


def run(command, what, expect=0):
    try:
        done = subprocess.run(command, capture_output=True, timeout=LIMIT)
    except subprocess.TimeoutExpired:
        problems.append(f"{what}: no end within {LIMIT} s")
        return None
    crash = crash_of(done)
    if crash:
        problems.append(f"{what}: {crash}")
    elif expect is not None and done.returncode != expect:
        problems.append(f"{what}: exit {done.returncode}, expected {expect}: "
                        f"{done.stdout.decode()[-800:]}{done.stderr.decode()[-800:]}")
    return done


def serve_cases(programs, work, files):
    out = os.path.join(work, "served")
    os.makedirs(out)
    port = free_port()
    serve = Started([programs.vtdic, "serve", str(port), "--out", out, "--pdu", "32768"],
                    os.path.join(work, "serve.log"))
    try:
        if not wait_listening(port):
            problems.append("vtdic serve does not listen")
            return
        run(["echoscu", "127.0.0.1", str(port)], "echoscu")
        run(["echoscu", "--repeat", "5", "127.0.0.1", str(port)], "echoscu --repeat 5")
        run(["echoscu", "--abort", "127.0.0.1", str(port)], "echoscu --abort")
        # A worklist context, which serve does not answer, is refused, not accepted and then
        # left unanswered (its query and retrieve classes are checked by check_qr.py).
        done = run(["findscu", "-W", "-k", "ScheduledProcedureStepSequence[0].Modality",
                    "127.0.0.1", str(port)], "findscu -W to vtdic serve", expect=2)
        if done and b"No Acceptable Presentation Contexts" not in done.stderr + done.stdout:
            problems.append("findscu -W to vtdic serve: the worklist context was not refused")
        for option in ["", "-xe", "-xb", "-xi", "-xd", "-xs"]:
            for pdu in ["4096", "16384", "131072"]:
                for sent in files:
                    what = f"storescu {option} -pdu {pdu} {os.path.basename(sent)}"
                    for name in os.listdir(out):
                        os.unlink(os.path.join(out, name))
                    command = ["storescu", "-pdu", pdu] + ([option] if option else [])
                    done = run(command + ["127.0.0.1", str(port), sent], what, expect=None)
                    if done is None:
                        continue
                    received = [os.path.join(out, n) for n in os.listdir(out)]
                    if done.returncode != 0:
                        # dcmtk proposes no context the file can travel in (a compressed
                        # file with -xi): nothing may have arrived.
                        if received:
                            problems.append(f"{what}: storescu failed but a file arrived")
                        continue
                    expected = pydicom.dcmread(sent, stop_before_pixels=True).SOPInstanceUID
                    if [os.path.basename(r) for r in received] != [expected + ".dcm"]:
                        problems.append(f"{what}: received {received}")
                        continue
                    same_data_set(sent, received[0], what)
        run(["storescu", "--repeat", "3", "127.0.0.1", str(port), files[0]], "storescu --repeat")
        run(["storescu", "--abort", "127.0.0.1", str(port), files[0]], "storescu --abort")
        leftovers = [n for n in os.listdir(out) if not n.endswith(".dcm")]
        if leftovers:
            problems.append(f"partial files left: {leftovers}")
        run(["echoscu", "127.0.0.1", str(port)], "echoscu after all")
    finally:
        log = serve.stop()
    if any(mark in log for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:")):
        problems.append(f"vtdic serve: {log[-2000:]}")


def store_cases(programs, work, files):
    uncompressed = [f for f in files if not pydicom.dcmread(
        f, stop_before_pixels=True).file_meta.TransferSyntaxUID.is_compressed]
    for option in [["+B", "+xa"], ["+B", "+xe"], ["+B", "+xb"], ["+B", "+xd"], ["+B", "+xi"],
                   ["--sleep-during", "1"], ["--abort-during"], ["--reject"], ["--refuse"]]:
        what = "storescp " + " ".join(option)
        folder = os.path.join(work, "scp_" + "_".join(o.strip("+-") for o in option))
        os.makedirs(folder)
        port = free_port()
        scp = Started(["storescp"] + option + ["-od", folder, str(port)],
                      os.path.join(folder + ".log"))
        try:
            if not wait_listening(port):
                problems.append(f"{what} does not listen")
                continue
            aborting = "--abort-during" in option
            refused = "--refuse" in option  # every association rejected
            if not aborting:
                echo = run([programs.vtdic, "echo", "127.0.0.1", str(port)],
                           f"vtdic echo to {what}", expect=1 if refused else 0)
                if refused and echo and b"rejected" not in echo.stderr:
                    problems.append(f"vtdic echo to {what}: no rejection reported")
                if not refused:
                    run([programs.vtdic, "echo", "--repeat", "20", "127.0.0.1", str(port)],
                        f"vtdic echo --repeat 20 to {what}")
                run([programs.vtdic, "echo", "--repeat", "0", "127.0.0.1", str(port)],
                    "vtdic echo --repeat 0", expect=2)
            # storescp takes compressed data only with +xa.
            sent = files if "+xa" in option else uncompressed
            if "--sleep-during" in option:
                sent = sent[:2]  # it sleeps on every PDU
            done = run([programs.vtdic, "store", "127.0.0.1", str(port)] + sent,
                       f"vtdic store to {what}", expect=1 if aborting or refused else 0)
            if aborting or refused or done is None:
                continue
            for path in sent:
                uid = pydicom.dcmread(path, stop_before_pixels=True).SOPInstanceUID
                modality = pydicom.dcmread(path, stop_before_pixels=True).get("Modality", "")
                matches = [n for n in os.listdir(folder) if n.endswith(uid)]
                if len(matches) != 1:
                    problems.append(f"{what}: {os.path.basename(path)} did not arrive")
                    continue
                if "+B" in option:
                    same_data_set(path, os.path.join(folder, matches[0]),
                                  f"{what} {os.path.basename(path)} {modality}")
        finally:
            scp.stop()


def pipeline_cases(programs, work, files):
    """vtdic store to vtdic serve: more files than the window of outstanding requests the two
    agree on, with one refused in their midst (a folder already holds its name, so serve
    cannot publish it). Each response must be counted against its own request."""
    from pydicom.uid import generate_uid
    inputs = os.path.join(work, "pipeline_in")
    out = os.path.join(work, "pipeline_out")
    os.makedirs(inputs)
    os.makedirs(out)
    ds = pydicom.dcmread(files[1])
    sent = []
    for index in range(40):
        ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
        sent.append(os.path.join(inputs, f"{index:02d}.dcm"))
        ds.save_as(sent[-1], write_like_original=False)
    blocked = pydicom.dcmread(sent[21], stop_before_pixels=True).SOPInstanceUID
    os.makedirs(os.path.join(out, blocked + ".dcm"))
    port = free_port()
    serve = Started([programs.vtdic, "serve", str(port), "--out", out],
                    os.path.join(work, "pipeline.log"))
    try:
        if not wait_listening(port):
            problems.append("vtdic serve does not listen")
            return
        done = run([programs.vtdic, "store", "127.0.0.1", str(port), inputs] + files,
                   "vtdic store to vtdic serve", expect=1)
        if done is None:
            return
        total = len(sent) + len(files)
        if f"stored {total - 1} of {total} files".encode() not in done.stdout:
            problems.append(f"vtdic store to vtdic serve: {done.stdout[-300:]}")
        if b"refused with status 0xA700" not in done.stderr or b"21.dcm" not in done.stderr:
            problems.append(f"vtdic store to vtdic serve: refusal {done.stderr[-300:]}")
        for path in sent + files:
            uid = pydicom.dcmread(path, stop_before_pixels=True).SOPInstanceUID
            if uid == blocked:
                continue
            received = os.path.join(out, uid + ".dcm")
            if not os.path.isfile(received):
                problems.append(f"vtdic store to vtdic serve: {path} did not arrive")
            elif data_set_bytes(path) != data_set_bytes(received):
                same_data_set(path, received, f"vtdic store to vtdic serve {path}")
    finally:
        log = serve.stop()
    if any(mark in log for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:")):
        problems.append(f"vtdic serve: {log[-2000:]}")


def echo_cases(programs, work):
    """vtdic echo against dcmtk's worklist and query/retrieve servers."""
    worklists = os.path.join(work, "worklists")
    os.makedirs(os.path.join(worklists, "WLMSCP"))
    open(os.path.join(worklists, "WLMSCP", "lockfile"), "w").close()
    storage = os.path.join(work, "qr_db", "QRSCP")
    os.makedirs(storage)
    for name, called in [("wlmscpfs", "WLMSCP"), ("dcmqrscp", "QRSCP")]:
        port = free_port()
        if name == "wlmscpfs":
            command = ["wlmscpfs", "-dfp", worklists, str(port)]
        else:
            config = os.path.join(work, "qr.cfg")
            with open(config, "w") as f:
                f.write(f"NetworkTCPPort = {port}\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                        "HostTable BEGIN\nHostTable END\nVendorTable BEGIN\nVendorTable END\n"
                        f"AETable BEGIN\nQRSCP {storage} RW (200, 1024mb) ANY\nAETable END\n")
            command = ["dcmqrscp", "-c", config, str(port)]
        scp = Started(command, os.path.join(work, name + ".log"))
        try:
            if not wait_listening(port):
                problems.append(f"{name} does not listen")
                continue
            run([programs.vtdic, "echo", "--call", called, "127.0.0.1", str(port)],
                f"vtdic echo to {name}")
            # The check has teeth: a title the server does not serve is refused.
            if name == "dcmqrscp":
                run([programs.vtdic, "echo", "--call", "NOBODY", "127.0.0.1", str(port)],
                    "vtdic echo to dcmqrscp as NOBODY", expect=1)
        finally:
            scp.stop()


def write_large(path):
    """An 8 MiB CT image of noise in explicit VR little endian: a message past what either side
    keeps in memory, whose pixels the sender takes from the file piece by piece."""
    import numpy
    from pydicom.dataset import Dataset, FileMetaDataset
    from pydicom.uid import ExplicitVRLittleEndian, generate_uid
    ds = Dataset()
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.2"
    ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID
    ds.Modality = "CT"
    ds.Rows = ds.Columns = 2048
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated, ds.BitsStored, ds.HighBit, ds.PixelRepresentation = 16, 16, 15, 0
    ds.PixelData = numpy.random.default_rng(17).integers(0, 65536, 2048 * 2048,
                                                         dtype="<u2").tobytes()
    ds.save_as(path, write_like_original=False)


def main(argv):
    run_in_own_network()
    programs = Programs(argv[1])
    work = argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    sample = os.path.join(work, "sample.dcm")
    subprocess.run([programs.vtdic, "sample", sample], check=True, timeout=LIMIT)
    large = os.path.join(work, "large.dcm")
    write_large(large)
    files = [sample] + [os.path.join(argv[3], name) for name in FILES] + [large]
    serve_cases(programs, work, files)
    store_cases(programs, work, files)
    pipeline_cases(programs, work, files)
    echo_cases(programs, work)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
