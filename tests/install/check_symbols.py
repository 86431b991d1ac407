#!/usr/bin/python3
"""Exported symbols of the built shared objects against what their headers declare.

Usage: check_symbols.py OUT_DIR SOURCE_DIR MODULE...

The expected lists come from the headers, so a new public header or flat function needs no
change here:
  libVTDIC14S.so  the classes marked VTDIC_API (their members, static data, virtual tables and
                  type information) and the functions marked VTDIC_FLAT or VTDIC_API, in
                  include/;
  libVTR14N.so    the functions marked VTR_API in modules/kernel/include/;
  each module     entry point names the library resolves: quoted names in src/ and the names
                  the module headers in modules/include/vtmodules/ declare.
Any other exported symbol fails (a leaked internal, standard library template code), and so
does a declared function of the two libraries that is not exported, or an exported class of
which nothing is.
"""
import pathlib
import re
import subprocess
import sys

COMMENTS = re.compile(r"/\*.*?\*/|//[^\n]*", re.S)
PREPROCESSOR = re.compile(r"^\s*#.*?(?<!\\)$", re.S | re.M)
IDENTIFIER = re.compile(r"\b[A-Za-z_]\w*\b")
QUOTED_NAME = re.compile(r'"([A-Za-z_]\w*)"')


def header_code_from_text(text):
    """Header text without comments and preprocessor lines (continued lines included)."""
    return PREPROCESSOR.sub("", COMMENTS.sub(" ", text))


def header_code(paths):
    return header_code_from_text("\n".join(path.read_text(errors="replace") for path in paths))


def declared_functions(code, marker):
    """Names of the functions whose declaration starts with the marker."""
    return set(re.findall(r"\b%s\b[^;{}()]*?\b([A-Za-z_]\w*)\s*\(" % marker, code))


def declared_classes(code, marker):
    return set(re.findall(r"\b(?:class|struct)\s+%s\s+([A-Za-z_]\w*)" % marker, code))


def exported_symbols(library):
    """(raw name, demangled name) of every symbol the shared object defines and exports."""
    listing = subprocess.run(["nm", "-D", "--defined-only", str(library)], check=True,
                             capture_output=True, text=True).stdout
    names = [line.split()[-1] for line in listing.splitlines() if line.strip()]
    demangled = subprocess.run(["c++filt"], input="\n".join(names), check=True,
                               capture_output=True, text=True).stdout.splitlines()
    return list(zip(names, demangled))


def class_symbol(demangled, classes):
    """True for a member, static datum, virtual table or type information of a listed class."""
    for prefix in ("vtable for ", "typeinfo name for ", "typeinfo for ", "VTT for "):
        if demangled.startswith(prefix):
            return demangled[len(prefix):] in classes
    owner = demangled.split("::", 1)[0]
    return "::" in demangled and owner in classes and "<" not in owner and " " not in owner


def unexpected(symbols, functions, classes=frozenset()):
    """The symbols that are neither a listed C function nor a symbol of a listed class or
    C++ function."""
    found = []
    for raw, demangled in symbols:
        if not raw.startswith("_Z"):
            if raw not in functions:
                found.append(raw)
        elif not (class_symbol(demangled, classes) or demangled.split("(", 1)[0] in functions):
            found.append(demangled)
    return found


def missing(symbols, functions):
    """Declared functions the shared object does not export."""
    exported = {raw for raw, _ in symbols} | {d.split("(", 1)[0] for _, d in symbols}
    return sorted(functions - exported)


def silent_classes(symbols, classes):
    """Declared exported classes of which the shared object exports nothing."""
    return sorted(name for name in classes
                  if not any(class_symbol(demangled, {name}) for _, demangled in symbols))


def module_entry_names(source):
    """Every name the library could resolve in a module."""
    names = set()
    for path in list((source / "src").rglob("*.cpp")) + list((source / "src").rglob("*.h")):
        names |= set(QUOTED_NAME.findall(path.read_text(errors="replace")))
    for path in (source / "modules/include/vtmodules").glob("*.h"):
        names |= set(IDENTIFIER.findall(COMMENTS.sub(" ", path.read_text(errors="replace"))))
    return names


def check(out, source, modules):
    failures = []

    def report(library, kind, names):
        for name in names:
            failures.append(f"{library}: {kind}: {name}")

    public = header_code(sorted((source / "include").rglob("*.h")))
    functions = declared_functions(public, "VTDIC_FLAT") | declared_functions(public, "VTDIC_API")
    classes = declared_classes(public, "VTDIC_API")
    symbols = exported_symbols(out / "libVTDIC14S.so")
    report("libVTDIC14S.so", "exported but not in the public headers",
           unexpected(symbols, functions, classes))
    report("libVTDIC14S.so", "declared but not exported",
           missing(symbols, functions) + silent_classes(symbols, classes))
    print(f"libVTDIC14S.so: {len(symbols)} symbols, {len(functions)} functions and "
          f"{len(classes)} classes declared")

    kernel_headers = sorted((source / "modules/kernel/include").rglob("*.h"))
    kernel = declared_functions(header_code(kernel_headers), "VTR_API")
    symbols = exported_symbols(out / "libVTR14N.so")
    report("libVTR14N.so", "exported but not in the kernel headers", unexpected(symbols, kernel))
    report("libVTR14N.so", "declared but not exported", missing(symbols, kernel))
    print(f"libVTR14N.so: {len(symbols)} symbols, {len(kernel)} functions declared")

    entries = module_entry_names(source)
    for module in modules:
        name = f"lib{module}.so"
        symbols = exported_symbols(out / name)
        report(name, "exported but no entry point the library resolves",
               unexpected(symbols, entries))
        print(f"{name}: {len(symbols)} entry points")
    return failures


def main():
    out, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    failures = check(out, source, sys.argv[3:])
    for failure in failures:
        print("FAIL", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
