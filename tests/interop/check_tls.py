"""DIMSE over TLS both ways with dcmtk on 127.0.0.1: echoscu and storescu +tls against
`vtdic serve --tls`, and `vtdic echo` and `vtdic store --tls` against storescp +tls, in dcmtk's
BCP 195 profiles +px and +pz. Certificates are made here by the openssl command. Received data
sets must equal those sent; a peer without a certificate, or one we do not trust, must be
refused. Every process started here is ended by its process id; every wait has a time limit.

usage: check_tls.py BIN_DIR WORK_DIR PYDICOM_FILES"""
import os
import shutil
import subprocess
import sys

import pydicom

from check_dimse import Started, free_port, problems, run, same_data_set, wait_listening
from runner import Programs

FILES = ["CT_small.dcm", "MR_small_bigendian.dcm", "rtplan.dcm", "SC_rgb_rle.dcm"]
PROFILES = ["+px", "+pz"]


def make_certificates(folder):
    def openssl(*arguments):
        subprocess.run(["openssl"] + list(arguments), cwd=folder, check=True, timeout=60,
                       capture_output=True)

    ca = ["-days", "30", "-addext", "basicConstraints=critical,CA:TRUE",
          "-addext", "keyUsage=critical,keyCertSign,cRLSign"]
    with open(os.path.join(folder, "leaf.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth,clientAuth\n")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
            "ca.pem", "-subj", "/CN=Test CA", *ca)
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out",
            "other.pem", "-subj", "/CN=Other CA", *ca)
    for name in ("srv", "cli"):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
                name + ".csr", "-subj", "/CN=" + name)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-days", "30", "-out", name + ".pem", "-extfile", "leaf.ext")
    return lambda name: os.path.join(folder, name)


def dcmtk_tls(cert, name, profile):
    return ["+tls", cert(name + ".key"), cert(name + ".pem"), "-pw", "+cf", cert("ca.pem"),
            profile]


def serve_cases(programs, work, cert, files):
    out = os.path.join(work, "served")
    os.makedirs(out)
    port = free_port()
    serve = Started([programs.vtdic, "serve", str(port), "--out", out, "--tls", cert("srv.key"),
                     cert("srv.pem"), "--ca", cert("ca.pem")], os.path.join(work, "serve.log"))
    try:
        if not wait_listening(port):
            problems.append("vtdic serve --tls does not listen")
            return
        for profile in PROFILES:
            tls = dcmtk_tls(cert, "cli", profile)
            run(["echoscu"] + tls + ["127.0.0.1", str(port)], f"echoscu {profile}")
            for sent in files:
                what = f"storescu {profile} {os.path.basename(sent)}"
                for name in os.listdir(out):
                    os.unlink(os.path.join(out, name))
                # The RLE file travels in its own syntax, which -xr proposes.
                required = ["-xr"] if "rle" in sent else []
                if run(["storescu"] + tls + required + ["127.0.0.1", str(port), sent],
                       what) is None:
                    continue
                expected = pydicom.dcmread(sent, stop_before_pixels=True).SOPInstanceUID + ".dcm"
                if os.listdir(out) != [expected]:
                    problems.append(f"{what}: received {os.listdir(out)}")
                    continue
                same_data_set(sent, os.path.join(out, expected), what)
        # Without a certificate of ours, and without TLS at all, the server refuses.
        run(["echoscu", "+tls", cert("other.key"), cert("other.pem"), "-pw", "+cf",
             cert("ca.pem"), "127.0.0.1", str(port)], "echoscu with an untrusted certificate",
            expect=1)
        run(["echoscu", "-to", "5", "-ta", "5", "127.0.0.1", str(port)], "echoscu without TLS",
            expect=1)
        run(["echoscu"] + dcmtk_tls(cert, "cli", "+px") + ["127.0.0.1", str(port)],
            "echoscu after the refusals")
    finally:
        log = serve.stop()
    if any(mark in log for mark in ("AddressSanitizer", "LeakSanitizer", "runtime error:")):
        problems.append(f"vtdic serve: {log[-2000:]}")


def store_cases(programs, work, cert, files):
    uncompressed = [f for f in files if not pydicom.dcmread(
        f, stop_before_pixels=True).file_meta.TransferSyntaxUID.is_compressed]
    ours = ["--tls", cert("cli.key"), cert("cli.pem"), "--ca", cert("ca.pem")]
    for profile in PROFILES:
        what = f"storescp {profile}"
        folder = os.path.join(work, "scp" + profile.strip("+"))
        os.makedirs(folder)
        port = free_port()
        scp = Started(["storescp", "+B"] + dcmtk_tls(cert, "srv", profile) +
                      ["-od", folder, str(port)], folder + ".log")
        try:
            if not wait_listening(port):
                problems.append(f"{what} does not listen")
                continue
            run([programs.vtdic, "echo"] + ours + ["127.0.0.1", str(port)],
                f"vtdic echo to {what}")
            # A server we do not trust, and a server that wants our certificate.
            done = run([programs.vtdic, "echo", "--tls", cert("cli.key"), cert("cli.pem"), "--ca",
                        cert("other.pem"), "127.0.0.1", str(port)],
                       f"vtdic echo trusting another CA to {what}", expect=1)
            if done is not None and b"TLS handshake failed" not in done.stderr:
                problems.append(f"{what}: no handshake failure reported: {done.stderr[-400:]}")
            if run([programs.vtdic, "store"] + ours + ["127.0.0.1", str(port)] + uncompressed,
                   f"vtdic store to {what}") is None:
                continue
            for path in uncompressed:
                uid = pydicom.dcmread(path, stop_before_pixels=True).SOPInstanceUID
                matches = [n for n in os.listdir(folder) if n.endswith(uid)]
                if len(matches) != 1:
                    problems.append(f"{what}: {os.path.basename(path)} did not arrive")
                    continue
                same_data_set(path, os.path.join(folder, matches[0]),
                              f"{what} {os.path.basename(path)}")
        finally:
            scp.stop()


def main(argv):
    programs = Programs(argv[1])
    work = argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    certificates = os.path.join(work, "certificates")
    os.makedirs(certificates)
    cert = make_certificates(certificates)
    sample = os.path.join(work, "sample.dcm")
    subprocess.run([programs.vtdic, "sample", sample], check=True, timeout=60)
    files = [sample] + [os.path.join(argv[3], name) for name in FILES]
    serve_cases(programs, work, cert, files)
    store_cases(programs, work, cert, files)
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
