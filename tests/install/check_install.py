#!/usr/bin/python3
"""An installation as an application sees it, built from BUILD_DIR into a temporary prefix.

Usage: check_install.py BUILD_DIR SOURCE_DIR WORK_DIR VERSION ABI [--modules M...]
                        [--flags=FLAGS] [--preload=LIBRARY]

Checks the installed tree (sonames and links, every module beside the library, every header,
RUNPATHs free of the build tree, the tool), a staged install under DESTDIR that writes nothing
outside it, each public header compiling on its own from the installed folder (C++17, the flat
headers as C99), and the examples: built with pkg-config and with find_package(VTDIC14S), run
with the Python one on a sample file. --flags are added to every example build (the
sanitizers of the build checked), --preload is preloaded into Python for the same reason.
"""
import argparse
import concurrent.futures
import os
import pathlib
import shutil
import subprocess
import sys

import pydicom

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from example_checks import (PYTHON, SAMPLE, CheckFailed, check_examples,  # noqa: E402
                            environment_with, pkg_config_build, report, run)


def installed_tree(root):
    return sorted(str(path.relative_to(root)) for path in root.rglob("*"))


def library_folder(prefix):
    found = list(prefix.rglob("libVTDIC14S.so.0"))
    if len(found) != 1:
        raise CheckFailed(f"libVTDIC14S.so.0 found {len(found)} times under {prefix}")
    return found[0].parent


def check_libraries(folder, version, abi, modules):
    for name in ("libVTDIC14S", "libVTR14N"):
        real = folder / f"{name}.so.{version}"
        links = {folder / f"{name}.so": f"{name}.so.{abi}",
                 folder / f"{name}.so.{abi}": real.name}
        for link, target in links.items():
            if not link.is_symlink() or str(link.readlink()) != target:
                raise CheckFailed(f"{link} is not a link to {target}")
        soname = run(["readelf", "-d", real])
        if f"Library soname: [{name}.so.{abi}]" not in soname:
            raise CheckFailed(f"{real}: soname is not {name}.so.{abi}")
    for module in modules:
        if not (folder / f"lib{module}.so").is_file():
            raise CheckFailed(f"module lib{module}.so not installed beside the library")


def check_runpaths(prefix, build):
    """No installed binary looks into the build tree for libraries."""
    for path in prefix.rglob("*"):
        if path.is_file() and not path.is_symlink() and path.read_bytes()[:4] == b"\x7fELF":
            dynamic = run(["readelf", "-d", path])
            if str(build) in dynamic:
                raise CheckFailed(f"{path} keeps a path into the build tree:\n{dynamic}")


def check_headers(prefix, source):
    """Every header of the source tree's public folders is installed and compiles alone."""
    include = prefix / "include"
    for folder in (source / "include", source / "modules/kernel/include"):
        for header in folder.rglob("*.h"):
            if not (include / header.relative_to(folder)).is_file():
                raise CheckFailed(f"{header.relative_to(source)} not installed")
    jobs = [(["c++", "-std=c++17", "-x", "c++"], header) for header in include.rglob("*.h")]
    jobs += [(["cc", "-std=c99", "-pedantic", "-Werror", "-x", "c"], header)
             for header in [include / "vtdic/flat.h"] + list(include.glob("vtdic/flat/*.h"))]

    def compile_alone(job):
        compiler, header = job
        run(compiler + ["-fsyntax-only", "-Wall", "-Wextra", f"-I{include}", "-"],
            input=f"#include <{header.relative_to(include)}>\n")

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        list(pool.map(compile_alone, jobs))
    return len(jobs)


def check_staged(build, work, reference):
    """DESTDIR: the same tree under the stage, every file of the install's manifest there and
    nothing at the final prefix itself, and the pkg-config file naming the final prefix."""
    stage = work / "stage"
    final = pathlib.Path(f"/vtdic-staged-{os.getpid()}")  # a prefix that cannot exist already
    run(["cmake", "--install", build, "--prefix", final],
        env=environment_with(DESTDIR=str(stage)))
    if final.exists():
        raise CheckFailed(f"a staged install wrote into {final}")
    if installed_tree(stage / final.relative_to("/")) != reference:
        raise CheckFailed("a staged install holds other files than an install into a prefix")
    for line in (build / "install_manifest.txt").read_text().splitlines():
        if not line.startswith(f"{final}/") or not (stage / line.lstrip("/")).exists():
            raise CheckFailed(f"staged install recorded {line}, not found in the stage")
    pc = list(stage.rglob("vtdic.pc"))[0].read_text()
    if f"prefix={final}\n" not in pc:
        raise CheckFailed(f"staged vtdic.pc does not name the final prefix:\n{pc}")


def check_find_package(source, prefix, work, flags):
    """The examples built by their own CMake project through find_package(VTDIC14S)."""
    build = work / "examples"
    joined = " ".join(flags)
    run(["cmake", "-S", source / "examples", "-B", build, "-G", "Ninja",
         f"-DCMAKE_PREFIX_PATH={prefix}", f"-DCMAKE_C_FLAGS={joined}",
         f"-DCMAKE_CXX_FLAGS={joined}", "-DCMAKE_COMPILE_WARNING_AS_ERROR=ON"])
    run(["cmake", "--build", build])
    return [build / "print_study", build / "print_study_c"]


def check_loads_installed(program, folder):
    """The program resolves the library in the installed folder, not in the build tree."""
    listing = run(["ldd", program])
    if f"{folder}/libVTDIC14S.so.0" not in listing:
        raise CheckFailed(f"{program} does not load the installed library:\n{listing}")


def check(args, work, prefix):
    run(["cmake", "--install", args.build, "--prefix", prefix])
    folder = library_folder(prefix)
    check_libraries(folder, args.version, args.abi, args.modules)
    check_runpaths(prefix, args.build.resolve())
    headers = check_headers(prefix, args.source)
    check_staged(args.build, work, installed_tree(prefix))
    version = run([prefix / "bin/vtdic", "--version"])
    if args.version not in version:
        raise CheckFailed(f"installed vtdic --version says {version!r}")
    name = f"(0010,0010) PN [{pydicom.dcmread(str(SAMPLE)).PatientName}]"
    if name not in run([prefix / "bin/vtdic", "dump", SAMPLE]):
        raise CheckFailed(f"installed vtdic dump shows no {name}")

    pc = environment_with(PKG_CONFIG_PATH=str(folder / "pkgconfig"))
    flags = args.flags.split()
    built = pkg_config_build(args.source, work, pc, flags + [f"-Wl,-rpath,{folder}"])
    built += check_find_package(args.source, prefix, work, flags)
    for program in built:
        check_loads_installed(program, folder)
    python = [PYTHON, args.source / "examples/python/print_study.py",
              "--library", folder / "libVTDIC14S.so.0"]
    python_environment = None
    if args.preload:  # a sanitized library needs its runtime first; Python itself leaks
        python_environment = environment_with(LD_PRELOAD=args.preload,
                                              ASAN_OPTIONS="detect_leaks=0")
    examples = check_examples([([program], None) for program in built] +
                              [(python, python_environment)], work)
    return (f"installed into {prefix}: libraries, {len(args.modules)} modules, {headers} header "
            f"compilations, staged install, tool; {examples} examples on {SAMPLE.name}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("source", type=pathlib.Path)
    parser.add_argument("work", type=pathlib.Path)
    parser.add_argument("version")
    parser.add_argument("abi")
    parser.add_argument("--modules", nargs="*", default=[])
    parser.add_argument("--flags", default="")
    parser.add_argument("--preload", default="")
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    args.work.mkdir(parents=True)
    report(lambda: check(args, args.work, args.work / "prefix"))


if __name__ == "__main__":
    main()
