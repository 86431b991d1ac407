"""Query and retrieve both ways with dcmtk on loopback: findscu, getscu and movescu against
`vtdic serve`, and `vtdic find`, `get` and `move` against dcmqrscp holding the same files. For a
table of queries both servers give the same set of matches to both requesters; retrieved files
hold the data sets of the originals. Runs in a network namespace of its own (dcmqrscp listens
on every address), so nothing is reachable beyond its loopback. Every process started here is
ended by its process id; every wait has a time limit.

usage: check_qr.py BIN_DIR WORK_DIR PYDICOM_FILES"""
import os
import re
import shutil
import subprocess
import sys

import pydicom

from check_dimse import Started, free_port, problems, run, same_data_set, wait_listening
from runner import Programs

NAMESPACE_MARK = "VTDIC_QR_NAMESPACE"
TITLE = "QRSCP"
OURS = "VTDIC"          # the title our requesters call from
MOVE_DEST = "MOVEDEST"  # a storescp both servers move to
MOVESCU = "MOVESCU"     # movescu's own receiver

# (patient, study, series, instance number, attributes) of the generated instances.
INSTANCES = [
    ("PAT1", 1, 1, 1, dict(PatientName="DOE^JOHN", StudyDate="20010105", StudyTime="101500",
                           AccessionNumber="A12", Modality="CT")),
    ("PAT1", 1, 1, 2, dict(PatientName="DOE^JOHN", StudyDate="20010105", StudyTime="101500",
                           AccessionNumber="A12", Modality="CT")),
    ("PAT1", 1, 2, 1, dict(PatientName="DOE^JOHN", StudyDate="20010105", StudyTime="101500",
                           AccessionNumber="A12", Modality="MR")),
    ("PAT1", 2, 1, 1, dict(PatientName="DOE^JOHN", StudyDate="20021120", StudyTime="143000",
                           AccessionNumber="A22", Modality="MR")),
    ("PAT2", 3, 1, 1, dict(PatientName="DOE^JANE", StudyDate="19991231", StudyTime="235959",
                           AccessionNumber="B32", Modality="CT")),
    ("PAT2", 3, 1, 2, dict(PatientName="DOE^JANE", StudyDate="19991231", StudyTime="235959",
                           AccessionNumber="B32", Modality="CT")),
    ("PAT3", 4, 1, 1, dict(PatientName="ROE^RICHARD", StudyDate="20010701", StudyTime="090000",
                           AccessionNumber="C42", Modality="US")),
    ("PAT3", 4, 1, 2, dict(PatientName="ROE^RICHARD", StudyDate="20010701", StudyTime="090000",
                           AccessionNumber="C42", Modality="US")),
]
ROOT = "1.2.826.0.1.3680043.2.1143.77"
STUDY_TAG, SERIES_TAG, IMAGE_TAG, PATIENT_TAG = "0020,000D", "0020,000E", "0008,0018", "0010,0020"


def study_uid(n):
    return f"{ROOT}.{n}"


def series_uid(study, n):
    return f"{ROOT}.{study}.{n}"


def make_files(pydicom_files, folder):
    """The instances above, made from pydicom's CT_small.dcm, as explicit VR little endian."""
    paths = []
    for patient, study, series, number, attributes in INSTANCES:
        ds = pydicom.dcmread(os.path.join(pydicom_files, "CT_small.dcm"))
        ds.PatientID = patient
        ds.StudyInstanceUID = study_uid(study)
        ds.SeriesInstanceUID = series_uid(study, series)
        ds.SOPInstanceUID = f"{ROOT}.{study}.{series}.{number}"
        ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
        ds.InstanceNumber = number
        ds.StudyID = str(study)
        ds.SeriesNumber = series
        for name, value in attributes.items():
            setattr(ds, name, value)
        path = os.path.join(folder, ds.SOPInstanceUID + ".dcm")
        ds.save_as(path, write_like_original=False)
        paths.append(path)
    return paths


# (name, model, level, keys, unique key of the level, expected number of matches)
QUERIES = [
    ("all studies", "study", "STUDY", ["PatientName"], STUDY_TAG, 4),
    ("study of patient", "study", "STUDY", ["PatientID=PAT1"], STUDY_TAG, 2),
    ("name wildcard", "study", "STUDY", ["PatientName=DOE*"], STUDY_TAG, 3),
    ("name question mark", "study", "STUDY", ["PatientName=DOE^JA?E"], STUDY_TAG, 1),
    ("date range", "study", "STUDY", ["StudyDate=20010101-20011231"], STUDY_TAG, 2),
    ("date up to", "study", "STUDY", ["StudyDate=-20001231"], STUDY_TAG, 1),
    ("date from", "study", "STUDY", ["StudyDate=20020101-"], STUDY_TAG, 1),
    ("time range", "study", "STUDY", ["StudyTime=0800-1100"], STUDY_TAG, 2),
    ("accession wildcard", "study", "STUDY", ["AccessionNumber=?2*"], STUDY_TAG, 1),
    ("accession question", "study", "STUDY", ["AccessionNumber=A?2"], STUDY_TAG, 2),
    ("study uid list", "study", "STUDY",
     [f"StudyInstanceUID={study_uid(1)}\\{study_uid(4)}"], STUDY_TAG, 2),
    ("series of study", "study", "SERIES", [f"StudyInstanceUID={study_uid(1)}", "Modality"],
     SERIES_TAG, 2),
    ("ct series", "study", "SERIES", [f"StudyInstanceUID={study_uid(1)}", "Modality=CT"],
     SERIES_TAG, 1),
    ("images of series", "study", "IMAGE",
     [f"StudyInstanceUID={study_uid(1)}", f"SeriesInstanceUID={series_uid(1, 1)}"], IMAGE_TAG, 2),
    ("patients", "patient", "PATIENT", ["PatientName"], PATIENT_TAG, 3),
    ("patients by name", "patient", "PATIENT", ["PatientName=*O*"], PATIENT_TAG, 3),
    ("patient's studies", "patient", "STUDY", ["PatientID=PAT2", "StudyDate"], STUDY_TAG, 1),
]


KEYWORDS = {STUDY_TAG: "StudyInstanceUID", SERIES_TAG: "SeriesInstanceUID",
            IMAGE_TAG: "SOPInstanceUID", PATIENT_TAG: "PatientID"}


def with_unique_key(keys, tag):
    """The keys, and the level's unique key to return when they do not hold it."""
    if any(k.split("=")[0] == KEYWORDS[tag] for k in keys):
        return list(keys)
    return list(keys) + [KEYWORDS[tag]]


def peer_run(command, what):
    """A peer run whose exit status tells a refusal (movescu exits 69 on a failed move)."""
    try:
        return subprocess.run(command, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        problems.append(f"{what}: no end within 60 s")
        return None


def findscu_matches(port, model, level, keys, tag):
    command = ["findscu", "-P" if model == "patient" else "-S", "-aet", OURS, "-aec", TITLE,
               "-k", f"QueryRetrieveLevel={level}"]
    for key in with_unique_key(keys, tag):
        command += ["-k", key]
    done = run(command + ["127.0.0.1", str(port)], f"findscu {keys}")
    if done is None:
        return None
    text = (done.stdout + done.stderr).decode("utf-8", "replace")
    return sorted(v.rstrip("\0 ") for v in
                  re.findall(r"\(" + tag.lower() + r"\) \w\w \[([^\]]*)\]", text.lower()))


def vtdic_matches(programs, port, model, level, keys, tag):
    command = [programs.vtdic, "find", "--aet", OURS, "--call", TITLE, "--model", model,
               "--level", level, "127.0.0.1", str(port)]
    for key in with_unique_key(keys, tag):
        command += ["-k", key]
    done = run(command, f"vtdic find {keys}")
    if done is None:
        return None
    text = done.stdout.decode("utf-8", "replace")
    return sorted(v.strip().lower() for v in
                  re.findall(r"\(" + tag + r"\) \w+: (.*)", text))


def compare_queries(programs, ours, theirs):
    for name, model, level, keys, tag, count in QUERIES:
        results = {}
        for server, port in (("vtdic serve", ours), ("dcmqrscp", theirs)):
            results[f"findscu to {server}"] = findscu_matches(port, model, level, keys, tag)
            results[f"vtdic find to {server}"] = vtdic_matches(programs, port, model, level,
                                                               keys, tag)
        values = [v for v in results.values() if v is not None]
        reference = results["findscu to dcmqrscp"]
        if any(v != reference for v in values) or len(values) != 4:
            problems.append(f"query {name}: different matches: {results}")
        elif len(reference) != count:
            problems.append(f"query {name}: {len(reference)} matches, expected {count}")


def received_equal(originals, folder, what, expected_uids):
    """Every file in folder holds the data set of the original with its instance UID."""
    by_uid = {pydicom.dcmread(p, stop_before_pixels=True).SOPInstanceUID: p for p in originals}
    arrived = {}
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        arrived[pydicom.dcmread(path, stop_before_pixels=True).SOPInstanceUID] = path
    if sorted(arrived) != sorted(expected_uids):
        problems.append(f"{what}: received {sorted(arrived)}, expected {sorted(expected_uids)}")
        return
    for uid, path in arrived.items():
        same_data_set(by_uid[uid], path, f"{what} {uid}")


def fresh(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def study_instances(study):
    return [f"{ROOT}.{s}.{se}.{n}" for _, s, se, n, _ in INSTANCES if s == study]


def retrieve_cases(programs, work, originals, ours, theirs, dest_folder, receiver):
    """Retrieves from both servers, then what our server refuses and cancels."""
    study1 = ["-k", "QueryRetrieveLevel=STUDY", "-k", f"StudyInstanceUID={study_uid(1)}"]
    for server, port in (("vtdic serve", ours), ("dcmqrscp", theirs)):
        folder = fresh(os.path.join(work, "getscu-" + server.split()[0]))
        run(["getscu", "-S", "-aet", OURS, "-aec", TITLE, "-od", folder] + study1 +
            ["127.0.0.1", str(port)], f"getscu from {server}")
        received_equal(originals, folder, f"getscu from {server}", study_instances(1))

        folder = fresh(os.path.join(work, "vtdic-get-" + server.split()[0]))
        run([programs.vtdic, "get", "--aet", OURS, "--call", TITLE, "--out", folder,
             "127.0.0.1", str(port), "-k", f"StudyInstanceUID={study_uid(1)}"],
            f"vtdic get from {server}")
        received_equal(originals, folder, f"vtdic get from {server}", study_instances(1))

        fresh(dest_folder)
        run([programs.vtdic, "move", "--aet", OURS, "--call", TITLE, "--dest", MOVE_DEST,
             "127.0.0.1", str(port), "-k", f"StudyInstanceUID={study_uid(3)}\\{study_uid(4)}"],
            f"vtdic move from {server}")
        received_equal(originals, dest_folder, f"vtdic move from {server}",
                       study_instances(3) + study_instances(4))

        folder = fresh(os.path.join(work, "movescu-" + server.split()[0]))
        done = run(["movescu", "-S", "-aet", MOVESCU, "-aec", TITLE, "-aem", MOVESCU, "+P",
                    str(receiver), "-od", folder, "-k", "QueryRetrieveLevel=SERIES", "-k",
                    f"StudyInstanceUID={study_uid(1)}", "-k",
                    f"SeriesInstanceUID={series_uid(1, 1)}", "127.0.0.1", str(port)],
                   f"movescu from {server}")
        if done is not None:
            received_equal(originals, folder, f"movescu from {server}",
                           [f"{ROOT}.1.1.1", f"{ROOT}.1.1.2"])

    # Our server refuses what the standard says it refuses, with the standard's statuses.
    done = peer_run(["movescu", "-S", "-aet", OURS, "-aec", TITLE, "-aem", "NOBODY"] + study1 +
                    ["127.0.0.1", str(ours)], "movescu to an unknown AE")
    if done is not None and b"MoveDestinationUnknown" not in done.stdout + done.stderr:
        problems.append(f"movescu to an unknown AE: {(done.stdout + done.stderr)[-600:]}")
    done = run([programs.vtdic, "move", "--call", TITLE, "--dest", "NOBODY", "127.0.0.1",
                str(ours), "-k", f"StudyInstanceUID={study_uid(1)}"], "vtdic move to NOBODY",
               expect=1)
    if done is not None and b"0xA801" not in done.stdout:
        problems.append(f"vtdic move to NOBODY: {done.stdout[-300:]}")
    done = peer_run(["findscu", "-v", "-S", "-aec", TITLE, "-k", "QueryRetrieveLevel=STUDY",
                     "-k", "(0009,0010)", "127.0.0.1", str(ours)], "findscu with an unknown key")
    if done is not None and b"DataSetDoesNotMatchSOPClass" not in done.stdout + done.stderr:
        problems.append(f"findscu with an unknown key: {(done.stdout + done.stderr)[-600:]}")
    done = run([programs.vtdic, "find", "--call", TITLE, "--level", "SERIES", "127.0.0.1",
                str(ours), "-k", "SOPInstanceUID"], "vtdic find with a key below its level",
               expect=1)
    if done is not None and b"0xA900" not in done.stdout:
        problems.append(f"vtdic find below the level: {done.stdout[-300:]}")

    # A C-CANCEL after the first response of a move of eight files ends it early.
    folder = fresh(os.path.join(work, "movescu-cancel"))
    done = peer_run(["movescu", "-v", "-S", "-aet", MOVESCU, "-aec", TITLE, "-aem", MOVESCU,
                     "+P", str(receiver), "-od", folder, "--cancel", "1", "-k",
                     "QueryRetrieveLevel=STUDY", "-k",
                     "StudyInstanceUID=" + "\\".join(study_uid(n) for n in (1, 2, 3, 4)),
                     "127.0.0.1", str(ours)], "movescu --cancel 1")
    if done is not None:
        text = (done.stdout + done.stderr).decode("utf-8", "replace")
        if "Cancel" not in text.split("Final Move Response")[-1][:200] or \
                len(os.listdir(folder)) >= len(INSTANCES):
            problems.append(f"movescu --cancel 1: {len(os.listdir(folder))} files: {text[-800:]}")
    # vtdic get --cancel 1 from both servers: cancelled with files left to send.
    for server, port in (("vtdic serve", ours), ("dcmqrscp", theirs)):
        folder = fresh(os.path.join(work, "get-cancel-" + server.split()[0]))
        done = run([programs.vtdic, "get", "--aet", OURS, "--call", TITLE, "--out", folder,
                    "--cancel", "1", "127.0.0.1", str(port), "-k",
                    "StudyInstanceUID=" + "\\".join(study_uid(n) for n in (1, 2, 3, 4))],
                   f"vtdic get --cancel 1 from {server}", expect=1)
        if done is not None and (b"status 0xFE00" not in done.stdout or
                                 len(os.listdir(folder)) >= len(INSTANCES)):
            problems.append(f"vtdic get --cancel 1 from {server}: {len(os.listdir(folder))} "
                            f"files: {done.stdout[-300:]}")
    run(["findscu", "-S", "-aec", TITLE, "--cancel", "1", "-k", "QueryRetrieveLevel=STUDY",
         "-k", "StudyInstanceUID", "127.0.0.1", str(ours)], "findscu --cancel 1")


def index_cases(programs, work, serve_folder, originals, ours, pydicom_files):
    # A file removed behind the server's back: its sub-operation fails, the others go.
    removed = os.path.join(serve_folder, f"{ROOT}.3.1.2.dcm")
    os.unlink(removed)
    folder = fresh(os.path.join(work, "get-after-removal"))
    done = run([programs.vtdic, "get", "--aet", OURS, "--call", TITLE, "--out", folder,
                "127.0.0.1", str(ours), "-k", f"StudyInstanceUID={study_uid(3)}"],
               "vtdic get of a study with a removed file", expect=1)
    if done is not None and (b"0xB000: 1 completed, 1 failed" not in done.stdout or
                             f"failed: {ROOT}.3.1.2".encode() not in done.stdout):
        problems.append(f"get after removal: {done.stdout[-300:]}")
    received_equal(originals, folder, "get after removal", [f"{ROOT}.3.1.1"])

    # The Retrieve AE Title asked for is ours.
    done = run(["findscu", "-S", "-aec", TITLE, "-k", "QueryRetrieveLevel=STUDY", "-k",
                f"StudyInstanceUID={study_uid(1)}", "-k", "RetrieveAETitle", "127.0.0.1",
                str(ours)], "findscu asking for the Retrieve AE Title")
    if done is not None and f"AE [{TITLE}".encode() not in done.stdout + done.stderr:
        problems.append(f"Retrieve AE Title: {(done.stdout + done.stderr)[-600:]}")

    # A file stored is found by the next query.
    run(["storescu", "-aec", TITLE, "127.0.0.1", str(ours),
         os.path.join(pydicom_files, "MR_small.dcm")], "storescu to vtdic serve")
    found = vtdic_matches(programs, ours, "study", "STUDY", ["PatientID=4MR1"], STUDY_TAG)
    if found != ["1.3.6.1.4.1.5962.1.2.4.20040826185059.5457"]:
        problems.append(f"stored file not found by a query: {found}")

    # Names match in their decoded form: a Latin-1 name found with a UTF-8 key, and with a
    # Latin-1 key from findscu.
    ds = pydicom.dcmread(originals[6])
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.PatientName = "M\u00dcLLER^ANNA"
    ds.PatientID = "PAT9"
    ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = f"{ROOT}.9.1.1"
    ds.StudyInstanceUID = study_uid(9)
    latin = os.path.join(work, "latin1.dcm")
    ds.save_as(latin, write_like_original=False)
    run(["storescu", "-aec", TITLE, "127.0.0.1", str(ours), latin], "storescu of a Latin-1 name")
    found = vtdic_matches(programs, ours, "patient", "PATIENT", ["PatientName=M\u00dcL*"],
                          PATIENT_TAG)
    if found != ["pat9"]:
        problems.append(f"Latin-1 name by a UTF-8 key: {found}")
    done = run(["findscu", "-P", "-aec", TITLE, "-k", "QueryRetrieveLevel=PATIENT", "-k",
                "SpecificCharacterSet=ISO_IR 100", "-k", "PatientID", "-k",
                b"PatientName=M\xdcL*", "127.0.0.1", str(ours)], "findscu with a Latin-1 key")
    if done is not None and b"[PAT9]" not in done.stdout + done.stderr:
        problems.append(f"findscu with a Latin-1 key: {(done.stdout + done.stderr)[-600:]}")


def find_cancel_case(programs, work, originals):
    """A C-FIND of many matches cancelled after its first response ends early with 0xFE00."""
    folder = fresh(os.path.join(work, "many"))
    ds = pydicom.dcmread(originals[0])
    count = 1500
    for n in range(count):
        ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = f"{ROOT}.5.1.{n}"
        ds.save_as(os.path.join(folder, f"{n}.dcm"), write_like_original=False)
    port = free_port()
    serve = Started([programs.vtdic, "serve", str(port), "--out", folder],
                    os.path.join(work, "serve-many.log"))
    try:
        if not wait_listening(port):
            problems.append("vtdic serve of many files does not listen")
            return
        done = run([programs.vtdic, "find", "--level", "IMAGE", "--cancel", "1", "127.0.0.1",
                    str(port), "-k", "SOPInstanceUID"], "vtdic find --cancel 1", expect=1)
        if done is not None:
            found = done.stdout.count(b"match ")
            if b"status 0xFE00" not in done.stdout or not 0 < found < count:
                problems.append(f"vtdic find --cancel 1: {found} matches: {done.stdout[-200:]}")
    finally:
        log = serve.stop()
    if any(mark in log for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:")):
        problems.append(f"sanitizer: {log[-2000:]}")


def dcmqrscp_config(work, port, dest_port, receiver):
    db = os.path.join(work, "dcmqrscp-db", TITLE)
    os.makedirs(db)
    config = os.path.join(work, "dcmqrscp.cfg")
    with open(config, "w") as f:
        f.write(f"NetworkTCPPort = {port}\nMaxPDUSize = 16384\nMaxAssociations = 16\n"
                "HostTable BEGIN\n"
                f"movedest = ({MOVE_DEST}, 127.0.0.1, {dest_port})\n"
                f"movescu = ({MOVESCU}, 127.0.0.1, {receiver})\n"
                "HostTable END\nVendorTable BEGIN\nVendorTable END\n"
                f"AETable BEGIN\n{TITLE} {db} RW (200, 1024mb) ANY\nAETable END\n")
    return config


def main(argv):
    if os.environ.get(NAMESPACE_MARK) != "1":
        # dcmqrscp and storescp bind every address: give them a loopback of their own.
        os.environ[NAMESPACE_MARK] = "1"
        return subprocess.run(["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"',
                               "sh", sys.executable] + argv, timeout=900).returncode
    programs = Programs(argv[1])
    work = argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    originals = make_files(argv[3], fresh(os.path.join(work, "originals")))
    serve_folder = fresh(os.path.join(work, "served"))
    for path in originals:
        shutil.copy(path, serve_folder)
    dest_folder = fresh(os.path.join(work, "moved"))
    # The ports of both servers, of the move destination and of movescu's own receiver.
    ours, theirs, dest_port, receiver = free_port(), free_port(), free_port(), free_port()
    processes = []
    try:
        dest = Started(["storescp", "-aet", MOVE_DEST, "-od", dest_folder, str(dest_port)],
                       os.path.join(work, "storescp.log"))
        processes.append(dest)
        serve = Started([programs.vtdic, "serve", str(ours), "--out", serve_folder, "--aet",
                         TITLE, "--peer", f"{MOVE_DEST}=127.0.0.1:{dest_port}", "--peer",
                         f"{MOVESCU}=127.0.0.1:{receiver}"],
                        os.path.join(work, "serve.log"))
        processes.append(serve)
        qrscp = Started(["dcmqrscp", "-c", dcmqrscp_config(work, theirs, dest_port, receiver)],
                        os.path.join(work, "dcmqrscp.log"))
        processes.append(qrscp)
        if not all(wait_listening(p) for p in (ours, theirs, dest_port)):
            problems.append("a server does not listen")
            return 1
        run(["storescu", "-aet", OURS, "-aec", TITLE, "127.0.0.1", str(theirs)] + originals,
            "storescu to dcmqrscp")
        compare_queries(programs, ours, theirs)
        retrieve_cases(programs, work, originals, ours, theirs, dest_folder, receiver)
        index_cases(programs, work, serve_folder, originals, ours, argv[3])
        find_cancel_case(programs, work, originals)
    finally:
        logs = [p.stop() for p in reversed(processes)]
    for log in logs:
        if any(mark in log for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:")):
            problems.append(f"sanitizer: {log[-2000:]}")
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
