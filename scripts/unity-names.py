#!/usr/bin/env python3
"""Finds file-local names that meet inside one unity batch.

Unity builds compile several source files as one translation unit, so helpers that each file keeps to
itself (in an anonymous namespace or `static`) now share a scope. Two with the same name and signature
fail to compile; two with the same name and different parameters compile quietly into one overload
set, and a call in one file may pick the other file's helper. This lists every such name: a function
or variable of internal linkage declared in two or more of a batch's files.

Reads the debug information of each unity object (a RelWithDebInfo or Debug build) with
llvm-dwarfdump. Exits 1 when a name is shared, 2 when it cannot look.

    scripts/unity-names.py build
"""
import os
import re
import shutil
import subprocess
import sys

TAG = re.compile(r"^0x[0-9a-f]+:(\s+)(DW_TAG_\w+|NULL)")
ATTR = re.compile(r"^\s+(DW_AT_\w+)\s+\((.*)\)\s*$")


def entries(obj):
    """Yields (tag, attributes, parent tag, inside an anonymous namespace) for each entry."""
    out = subprocess.run(["llvm-dwarfdump", "--debug-info", obj], capture_output=True, text=True,
                         check=True).stdout
    stack = []   # the open entries above: (indent, tag, anonymous namespace)
    current = None
    for line in out.splitlines():
        tag = TAG.match(line)
        if tag:
            if current:
                yield current[:4]
                stack.append((current[4], current[0], current[3] or (
                    current[0] == "DW_TAG_namespace" and "DW_AT_name" not in current[1])))
            indent = len(tag.group(1))
            while stack and stack[-1][0] >= indent:
                stack.pop()
            current = None
            if tag.group(2) == "NULL":
                continue
            parent = stack[-1][1] if stack else None
            anonymous = bool(stack) and stack[-1][2]
            current = [tag.group(2), {}, parent, anonymous, indent]
            continue
        attr = ATTR.match(line)
        if attr and current:
            current[1][attr.group(1)] = attr.group(2).strip('"')
    if current:
        yield current[:4]


def local_names(obj, sources):
    """name -> set of our source files that declare a function or variable of that name with
    internal linkage at namespace scope."""
    names = {}
    for tag, attrs, parent, anonymous in entries(obj):
        if tag not in ("DW_TAG_subprogram", "DW_TAG_variable"):
            continue
        if parent not in ("DW_TAG_namespace", "DW_TAG_compile_unit"):
            continue
        name, where = attrs.get("DW_AT_name"), attrs.get("DW_AT_decl_file")
        if not name or not where or os.path.realpath(where) not in sources:
            continue
        if "DW_AT_specification" in attrs or "DW_AT_abstract_origin" in attrs:
            continue
        if anonymous or attrs.get("DW_AT_external") != "true":
            names.setdefault(name, set()).add(os.path.realpath(where))
    return names


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if not shutil.which("llvm-dwarfdump"):
        print("llvm-dwarfdump is needed (package llvm)", file=sys.stderr)
        return 2
    build = sys.argv[1]
    shared = 0
    batches = 0
    for folder, _, files in os.walk(build):
        # CMake's batches (<target>.dir/Unity/unity_<n>_cxx.cxx, the object beside it) and the joined
        # test programs' (<program>_batches/batch_<n>.cpp, the object under <program>.dir).
        if folder.endswith("/Unity"):
            pairs = [(u, os.path.join(folder, u + ".o")) for u in files if u.endswith(".cxx")]
        elif folder.endswith("_batches"):
            program = os.path.basename(folder)[:-len("_batches")]
            objects = os.path.join(os.path.dirname(folder), "CMakeFiles", program + ".dir",
                                   os.path.basename(folder))
            pairs = [(u, os.path.join(objects, u + ".o")) for u in files if u.endswith(".cpp")]
        else:
            continue
        for unity, obj in sorted(pairs):
            if not os.path.exists(obj):
                continue
            with open(os.path.join(folder, unity)) as f:
                sources = {os.path.realpath(s) for s in re.findall(r'#include "([^"]+\.cpp)"', f.read())}
            if len(sources) < 2:
                continue
            batches += 1
            for name, where in sorted(local_names(obj, sources).items()):
                if len(where) > 1:
                    shared += 1
                    print(f"{os.path.relpath(obj, build)}: {name}: " + ", ".join(sorted(where)))
    print(f"{batches} batches looked at, {shared} names shared", file=sys.stderr)
    return 1 if shared else (0 if batches else 2)


if __name__ == "__main__":
    sys.exit(main())
