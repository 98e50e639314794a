#!/usr/bin/env python3
"""Checks the include graph of src/: no circle between files or between folders, and no
include that runs up the layers. (Inside one folder a .cpp may use a class whose own .cpp
uses it back, such as a container and its children; only headers must not loop.)

Layers, top to bottom: app, windows, the modules (grid lists settings help look), platform,
and testing (declarations only, which any layer may include). The help viewer is a program of its own and may use platform's shared headers.
Prints the folder graph and any fault; exits 1 on a fault.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

# A folder may include only folders of its own rank or lower; circles are caught apart.
RANK = {"app": 5, "windows": 4, "grid": 3, "lists": 3, "settings": 3, "help": 3, "look": 3,
        "testing": 0, "platform": 1, "helpviewer": 6}


def folder_of(path):
    parts = path.split("/")
    return parts[0] if len(parts) > 1 else "."


def read_graph():
    files = {}
    for base, _, names in os.walk(ROOT):
        for name in names:
            if name.endswith((".h", ".cpp")):
                full = os.path.join(base, name)
                rel = os.path.relpath(full, ROOT).replace(os.sep, "/")
                with open(full, encoding="utf-8") as f:
                    files[rel] = [i for i in INCLUDE.findall(f.read())]
    edges = defaultdict(set)
    for rel, incs in files.items():
        for inc in incs:
            target = inc if inc in files else os.path.normpath(os.path.join(os.path.dirname(rel), inc))
            if target in files:
                edges[rel].add(target)
    return files, edges


def find_cycle(nodes, edges):
    state, stack = {}, []

    def visit(n):
        state[n] = 1
        stack.append(n)
        for m in sorted(edges.get(n, ())):
            if m == n:
                continue
            if state.get(m) == 1:
                return stack[stack.index(m):] + [m]
            if m not in state:
                found = visit(m)
                if found:
                    return found
        stack.pop()
        state[n] = 2
        return None

    for n in sorted(nodes):
        if n not in state:
            found = visit(n)
            if found:
                return found
    return None


def collapse(edges, key):
    out = defaultdict(set)
    for a, targets in edges.items():
        for b in targets:
            if key(a) != key(b):
                out[key(a)].add(key(b))
    return out


def main():
    files, edges = read_graph()
    faults = []
    sub_folder = lambda p: "/".join(p.split("/")[:-1]) or "."
    for label, key in (("file", lambda p: p), ("folder", sub_folder)):
        graph = collapse(edges, key) if label != "file" else edges
        nodes = {key(p) for p in files}
        cycle = find_cycle(nodes, graph)
        if cycle:
            faults.append(f"{label} circle: " + " -> ".join(cycle))
    for a, targets in sorted(edges.items()):
        for b in sorted(targets):
            fa, fb = folder_of(a), folder_of(b)
            if fa in RANK and fb in RANK and fa != fb and RANK[fb] > RANK[fa]:
                faults.append(f"upward include: {a} -> {b}")
    folders = collapse(edges, sub_folder)
    print("folder graph (who includes whom):")
    for f in sorted(folders):
        print(f"  {f:18} -> {', '.join(sorted(folders[f]))}")
    print(f"{len(files)} files, {sum(len(t) for t in edges.values())} includes")
    for fault in faults:
        print("FAULT:", fault)
    print("no circle, no upward include" if not faults else f"{len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
