#!/usr/bin/env python3
"""Checks the include graph of src/ against the rooms of the architecture map.

- Components: a .h and the .cpp of the same path stem are one node. A circle of components
  is allowed only inside one room (a container and its children); one that joins rooms is
  a fault, and every component of it is named.
- Folders: no circle between folders at any depth (platform vs ico, platform/forms vs
  platform/controls, ...).
- Files: no circle of headers.
- Ranks: every file sits in a room of the table below; an include goes to its own room or
  to a room of the same or a lower rank, and a room with a list of its own may include
  only those folders.

Prints the folder graph, the faults and a verdict; exits 1 on a fault.
  include-graph.py [SRC_DIR]     check a tree (default: the src/ beside this script)
  include-graph.py --self-test   check the checker over small made-up trees
"""
import os
import re
import sys
from collections import defaultdict

# The rooms, top to bottom; rooms on one line share a rank. A room is a folder of src/
# (with everything below it) or a single file at the top of src/.
RANKS = [
    "helpviewer",
    "thumbnailer",
    "main.cpp app",
    "windows/MAIN windows/ABOUT windows/BADFLIST",
    "grid lists settings help look",
    "platform/access",
    "platform/controls",
    "platform/forms",
    "platform/pictures",
    "platform/services",
    "platform/files",
    "platform/threads",
    "platform/base",
    "ico",
    "testing",      # declarations of what only tests use; includes nothing
]

# Rooms that may include only these folders (and all below them) besides themselves.
ONLY = {
    "helpviewer": ("platform", "ico"),
    "thumbnailer": ("platform", "ico"),
    "ico": (),
    "testing": (),
}

RANK = {room: len(RANKS) - i for i, line in enumerate(RANKS) for room in line.split()}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE = (".h", ".cpp")


def folder(path):
    return os.path.dirname(path) or "."


def stem(path):
    return os.path.splitext(path)[0]


def under(path, top):
    return path == top or path.startswith(top + "/")


def room_of(path):
    """The room a file sits in, or None."""
    if path in RANK:
        return path
    d = os.path.dirname(path)
    while d:
        if d in RANK:
            return d
        d = os.path.dirname(d)
    return None


def stand_in_rank(place):
    """A file outside every room is judged as if its folder were a room with the rank of
    the highest room below it, so its includes are still checked against the others."""
    below = [RANK[r] for r in RANK if place == "." or under(r, place)]
    return max(below) if below else None


def read_graph(root):
    files = {}
    for base, _, names in os.walk(root):
        for name in names:
            if name.endswith(SOURCE):
                full = os.path.join(base, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8") as f:
                    files[rel] = INCLUDE.findall(f.read())
    edges = defaultdict(set)
    for rel, incs in files.items():
        for inc in incs:
            # As the compiler does: beside the including file first, then from src/.
            beside = os.path.normpath(os.path.join(os.path.dirname(rel), inc)).replace(os.sep, "/")
            target = beside if beside in files else os.path.normpath(inc).replace(os.sep, "/")
            if target in files and target != rel:
                edges[rel].add(target)
    return files, edges


def collapse(edges, key):
    out = defaultdict(set)
    for a, targets in edges.items():
        for b in targets:
            if key(a) != key(b):
                out[key(a)].add(key(b))
    return out


def circles(nodes, edges):
    """Every strongly connected set of more than one node (Tarjan, without recursion)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def enter(n):
        index[n] = low[n] = len(index)
        stack.append(n)
        on_stack.add(n)
        return (n, iter(sorted(edges.get(n, ()))))

    for start in sorted(nodes):
        if start in index:
            continue
        work = [enter(start)]
        while work:
            node, targets = work[-1]
            for nxt in targets:
                if nxt not in index:
                    work.append(enter(nxt))
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            else:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        m = stack.pop()
                        on_stack.discard(m)
                        group.append(m)
                        if m == node:
                            break
                    if len(group) > 1:
                        found.append(sorted(group))
    return sorted(found)


def check(root):
    """Returns (folder graph, faults); a fault is (kind, text)."""
    files, edges = read_graph(root)
    faults = []

    room = {}
    homeless = defaultdict(list)
    for f in files:
        r = room_of(f)
        if r is None:
            homeless[folder(f)].append(f)
            r = folder(f)
        room[f] = r
    for place, names in sorted(homeless.items()):
        where = "src/" if place == "." else f"src/{place}/"
        faults.append(("room", f"not in a room: {len(names)} file(s) directly in {where} "
                               f"({', '.join(sorted(os.path.basename(n) for n in names)[:4])}"
                               f"{', ...' if len(names) > 4 else ''})"))
    rank = {r: RANK[r] if r in RANK else stand_in_rank(r) for r in set(room.values())}

    for group in circles(set(files), edges):
        faults.append(("file", f"header circle ({len(group)}): " + ", ".join(group)))

    comp_room = {stem(f): room[f] for f in files}
    comp_edges = collapse(edges, stem)
    for group in circles(set(comp_room), comp_edges):
        rooms = sorted({comp_room[c] for c in group})
        if len(rooms) == 1 and rooms[0] in RANK:
            continue  # a container and its children inside one room
        homeless_too = any(r not in RANK for r in rooms)
        what = "outside the rooms" if homeless_too else "across rooms"
        faults.append(("component", f"component circle {what} [{', '.join(rooms)}] "
                                    f"({len(group)}): " + ", ".join(group)))

    depth = max(f.count("/") for f in files) if files else 0
    seen = set()
    for d in range(1, depth + 1):
        key = lambda p, d=d: "/".join(p.split("/")[:-1][:d]) or "."
        for group in circles({key(f) for f in files}, collapse(edges, key)):
            if frozenset(group) not in seen:
                seen.add(frozenset(group))
                faults.append(("folder", f"folder circle at depth {d}: " + ", ".join(group)))

    wrong = defaultdict(list)
    for a, targets in sorted(edges.items()):
        for b in sorted(targets):
            ra, rb = room[a], room[b]
            if ra == rb:
                continue
            if ra in ONLY and not any(under(rb, top) for top in ONLY[ra]):
                allowed = ", ".join(ONLY[ra]) or "itself"
                wrong[(f"{ra} may include only {allowed}", ra, rb)].append((a, b))
            elif rank[ra] is not None and rank[rb] is not None and rank[rb] > rank[ra]:
                wrong[("upward include", ra, rb)].append((a, b))
    for (what, ra, rb), pairs in sorted(wrong.items()):
        shown = "; ".join(f"{os.path.basename(a)} -> {os.path.basename(b)}" for a, b in pairs)
        faults.append(("rank", f"{what}: {ra} -> {rb}: {shown}"))

    graph = collapse(edges, folder)
    lines = [f"  {f:20} -> {', '.join(sorted(graph[f]))}" for f in sorted(graph)]
    lines.append(f"{len(files)} files, {len(comp_room)} components, "
                 f"{sum(len(t) for t in edges.values())} includes")
    return lines, faults


def main(root):
    lines, faults = check(root)
    print("folder graph (who includes whom):")
    print("\n".join(lines))
    for _, text in faults:
        print("FAULT:", text)
    if faults:
        print(f"FAIL: {len(faults)} fault(s)")
        return 1
    print("OK: every file in a room, no circle across rooms or between folders, no upward include")
    return 0


def self_test():
    import tempfile
    import unittest

    def tree(files):
        """A made-up src/: {path: [included paths]}; returns (graph, faults)."""
        with tempfile.TemporaryDirectory() as root:
            for path, incs in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as f:
                    f.write("#pragma once\n" + "".join(f'#include "{i}"\n' for i in incs))
            return check(root)

    def kinds(faults):
        return sorted({k for k, _ in faults})

    class IncludeGraph(unittest.TestCase):
        def test_circle_through_cpp_files_across_rooms_names_every_component(self):
            _, faults = tree({
                "grid/Grid.h": [], "grid/Grid.cpp": ["grid/Grid.h", "lists/Strings.h"],
                "lists/Strings.h": [], "lists/Strings.cpp": ["lists/Strings.h", "look/Bevels.h"],
                "look/Bevels.h": [], "look/Bevels.cpp": ["grid/Grid.h"],
            })
            circle = [t for k, t in faults if k == "component"]
            self.assertEqual(len(circle), 1, faults)
            for c in ("grid/Grid", "lists/Strings", "look/Bevels"):
                self.assertIn(c, circle[0])
            self.assertNotIn("file", kinds(faults))

        def test_circle_inside_one_room_is_allowed(self):
            lines, faults = tree({
                "platform/forms/Control.h": [],
                "platform/forms/Control.cpp": ["platform/forms/Control.h", "Canvas.h"],
                "platform/forms/Canvas.h": ["platform/forms/Control.h"],
                "platform/forms/Canvas.cpp": ["platform/forms/Canvas.h"],
                "platform/base/Units.h": [],
                "app/App.cpp": ["platform/forms/Canvas.h", "platform/base/Units.h"],
            })
            self.assertEqual(faults, [])
            self.assertIn("6 files, 4 components", lines[-1])

        def test_upward_include_is_caught_also_when_written_beside_the_file(self):
            for inc in ("platform/forms/Form.h", "../forms/Form.h"):
                with self.subTest(inc=inc):
                    _, faults = tree({
                        "platform/forms/Form.h": ["platform/base/Units.h"],
                        "platform/base/Units.h": [], "platform/base/Units.cpp": [inc],
                    })
                    ranks = [t for k, t in faults if k == "rank"]
                    self.assertEqual(len(ranks), 1, faults)
                    self.assertIn("upward include: platform/base -> platform/forms", ranks[0])

        def test_folder_circle_at_depth_two_is_caught(self):
            _, faults = tree({
                "windows/MAIN/Main.h": [], "windows/MAIN/Main.cpp": ["windows/ABOUT/About.h"],
                "windows/ABOUT/About.h": [], "windows/ABOUT/Show.cpp": ["windows/MAIN/Main.h"],
            })
            self.assertEqual(kinds(faults), ["folder"], faults)
            self.assertIn("depth 2: windows/ABOUT, windows/MAIN", faults[0][1])

        def test_files_outside_rooms_and_limited_rooms(self):
            cases = [
                ({"platform/Loose.h": [], "app/App.cpp": ["platform/Loose.h"]},
                 "not in a room: 1 file(s) directly in src/platform/"),
                ({"misc/Odd.cpp": []}, "not in a room: 1 file(s) directly in src/misc/"),
                ({"Odd.cpp": []}, "not in a room: 1 file(s) directly in src/ (Odd.cpp)"),
                ({"ico/IconReader.cpp": ["testing/TestAccess.h"], "testing/TestAccess.h": []},
                 "ico may include only itself: ico -> testing"),
                ({"helpviewer/main.cpp": ["app/App.h"], "app/App.h": []},
                 "helpviewer may include only platform, ico: helpviewer -> app"),
            ]
            for files, expected in cases:
                with self.subTest(expected=expected):
                    _, faults = tree(files)
                    self.assertTrue(any(expected in t for _, t in faults), faults)

        def test_header_circle_and_circle_outside_rooms_are_caught(self):
            _, faults = tree({
                "platform/A.h": ["platform/B.h"], "platform/B.h": ["platform/A.h"],
            })
            self.assertEqual(kinds(faults), ["component", "file", "room"], faults)
            self.assertIn("outside the rooms [platform]", [t for k, t in faults if k == "component"][0])

    suite = unittest.defaultTestLoader.loadTestsFromTestCase(IncludeGraph)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")))
