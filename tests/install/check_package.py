#!/usr/bin/python3
"""The Debian package on this machine: dpkg -i, the examples compiled with
pkg-config --cflags --libs vtdic against it and run, the Python one loading the library by its
soname, the tool, then dpkg -r and --purge (the package's maintainer scripts keep it in the
dpkg database after -r) leaving no file and no entry behind. Needs root; fails rather than
skips.

Usage: check_package.py DEB SOURCE_DIR WORK_DIR
"""
import os
import pathlib
import shutil
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from example_checks import (PYTHON, CheckFailed, check_examples, pkg_config_build,  # noqa: E402
                            report, run)

PACKAGE = "vtdic"
# Run-time libraries the package's binaries link; each must be a declared dependency.
DEPENDENCIES = ["libc6", "libstdc++6", "zlib1g", "libjpeg62-turbo", "libopenjp2-7"]


def known():
    """True while dpkg has any record of the package (installed or its configuration kept)."""
    status = subprocess.run(["dpkg-query", "-W", "-f=${db:Status-Status}", PACKAGE],
                            capture_output=True, text=True).stdout
    return status not in ("", "not-installed")


def package_files(deb):
    """The regular files and links the package puts on the system."""
    files = []
    for line in run(["dpkg-deb", "-c", deb]).splitlines():
        path = line.split(None, 5)[5].split(" -> ")[0].lstrip(".")
        if not line.startswith("d"):
            files.append(pathlib.Path(path))
    return files


def check_before(deb):
    """The machine holds neither the package nor any of its files, so removing it restores it."""
    if os.geteuid() != 0:
        raise CheckFailed("the package check installs a package and must run as root")
    if known():
        raise CheckFailed(f"{PACKAGE} is installed already; remove it first (dpkg -P {PACKAGE})")
    present = [str(path) for path in package_files(deb) if os.path.lexists(path)]
    if present:
        raise CheckFailed("files of the package exist already:\n" + "\n".join(present))


def check_installed(deb, source, work):
    control = run(["dpkg-query", "-W", "-f=${Depends}", PACKAGE])
    declared = {item.strip().split()[0] for item in control.split(",") if item.strip()}
    absent = [name for name in DEPENDENCIES if name not in declared]
    if absent:
        raise CheckFailed(f"Depends ({control}) lacks {', '.join(absent)}")
    libraries = [path for path in package_files(deb) if path.name.startswith("lib")]
    folders = {path.parent for path in libraries if path.suffix == ".so" or ".so." in path.name}
    if len(folders) != 1:
        raise CheckFailed(f"libraries and modules are not in one folder: {sorted(folders)}")
    run(["/usr/bin/vtdic", "--version"])
    built = pkg_config_build(source, work, None, [])
    python = [PYTHON, source / "examples/python/print_study.py"]
    count = check_examples([([program], None) for program in built] + [(python, None)], work)
    return control, count


def check_removed(deb):
    if known():
        raise CheckFailed(f"{PACKAGE} still known to dpkg after dpkg -r and --purge")
    left = [str(path) for path in package_files(deb) if os.path.lexists(path)]
    if left:
        raise CheckFailed("files left after dpkg -r:\n" + "\n".join(left))


def check(deb, source, work):
    check_before(deb)
    run(["dpkg", "-i", deb])
    try:
        depends, count = check_installed(deb, source, work)
    finally:
        run(["dpkg", "-r", PACKAGE])
        run(["dpkg", "--purge", PACKAGE])
    check_removed(deb)
    return (f"{deb.name}: installed (Depends: {depends}), {count} examples built with "
            "pkg-config and run, removed and purged without a trace")


def main():
    deb, source, work = map(pathlib.Path, sys.argv[1:4])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    report(lambda: check(deb, source, work))


if __name__ == "__main__":
    main()
