#!/usr/bin/env python3
"""Checks that every place that states the program's version states the one CMake's
project() gives, and that the release notes, the metainfo and the manual page give the
same release date.

  check-version.py VERSION PROGRAM SOURCE_DIR   checks the tree (PROGRAM: the built zintara)
  check-version.py --self-test SOURCE_DIR       shows that a difference in any one place fails

The places: `zintara --version`, the manual page's title line, the newest <release> of the
metainfo, the newest entry of debian/changelog, the newest heading of NEWS.md and the
About window's version label.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

MAN = "data/zintara.1"
METAINFO = "data/io.github.zintara.zintara.metainfo.xml"
CHANGELOG = "debian/changelog"
NEWS = "NEWS.md"
ABOUT = "src/windows/ABOUT/AboutForm.cpp"
FILES = [MAN, METAINFO, CHANGELOG, NEWS, ABOUT]


def first(pattern, path, root):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        m = re.search(pattern, f.read(), re.MULTILINE)
    return m.groups() if m else None


def stated(program, root):
    """Each place's (version, date or None), or None where the place states nothing."""
    out = subprocess.run([program, "--version"], capture_output=True, text=True).stdout
    m = re.fullmatch(r"Zintara (\S+)\n", out)
    places = {"zintara --version": (m.group(1), None) if m else None}
    places[MAN] = first(r'^\.TH ZINTARA 1 "([0-9-]+)" "Zintara ([^"]+)"', MAN, root)
    if places[MAN]:
        places[MAN] = places[MAN][::-1]
    places[METAINFO] = first(r'<release version="([^"]+)" date="([0-9-]+)"', METAINFO, root)
    changelog = first(r"^zintara \(([^)]+)\) ", CHANGELOG, root)
    places[CHANGELOG] = (changelog[0], None) if changelog else None
    places[NEWS] = first(r"^## (\S+) \(([0-9-]+)\)$", NEWS, root)
    about = first(r'"v([0-9][^"]*)"', ABOUT, root)
    places[ABOUT] = (about[0], None) if about else None
    return places


def plain(text):
    return " ".join(text.replace("`", "").split())


def news_notes(root):
    """The paragraphs and list items of the newest section of NEWS.md, as plain text."""
    with open(os.path.join(root, NEWS), encoding="utf-8") as f:
        section = f.read().split("\n## ")[1].split("\n", 1)[1]
    notes = []
    for block in re.split(r"\n\s*\n|\n(?=- )", section.strip()):
        notes.append(plain(block[2:] if block.startswith("- ") else block))
    return notes


def metainfo_notes(root):
    release = ET.parse(os.path.join(root, METAINFO)).getroot().find("releases/release")
    description = release.find("description") if release is not None else None
    if description is None:
        return []
    return [plain("".join(e.itertext())) for e in description.iter() if e.tag in ("p", "li")]


def differences(version, program, root):
    faults, dates = [], {}
    for place, value in stated(program, root).items():
        if value is None:
            faults.append(f"{place}: states no version")
            continue
        if value[0] != version:
            faults.append(f"{place}: version {value[0]}, not {version}")
        if value[1] is not None:
            dates[place] = value[1]
    if len(set(dates.values())) > 1:
        faults.append("release dates differ: " + ", ".join(f"{p} {d}" for p, d in dates.items()))
    news, meta = news_notes(root), metainfo_notes(root)
    if news != meta:
        extra = [n for n in news if n not in meta] + [m for m in meta if m not in news]
        faults.append(f"{METAINFO}: the newest release's notes are not those of {NEWS}: {extra}")
    return faults


def self_test(source):
    """A copy of the tree's files agrees with itself; changing any one place breaks it."""
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        for path in FILES:
            os.makedirs(os.path.dirname(os.path.join(tmp, path)) or tmp, exist_ok=True)
            shutil.copy(os.path.join(source, path), os.path.join(tmp, path))
        version = first(r"^zintara \(([^)]+)\) ", CHANGELOG, tmp)[0]
        program = os.path.join(tmp, "zintara")

        def fake_program(v):
            with open(program, "w") as f:
                f.write(f"#!/bin/sh\necho 'Zintara {v}'\n")
            os.chmod(program, 0o755)

        fake_program(version)
        if differences(version, program, tmp):
            print("FAIL: the unchanged copy does not agree:", differences(version, program, tmp))
            failures += 1
        # Each place in turn states another version, or another release date.
        date = first(r'date="([0-9-]+)"', METAINFO, tmp)[0]
        cases = [(MAN, f'"Zintara {version}"', '"Zintara 9.99"'),
                 (METAINFO, f'<release version="{version}"', '<release version="9.99"'),
                 (CHANGELOG, f"zintara ({version})", "zintara (9.99)"),
                 (NEWS, f"## {version} ", "## 9.99 "),
                 (ABOUT, f'"v{version}"', '"v9.99"'),
                 (MAN, f'"{date}"', '"1999-01-01"'),
                 (METAINFO, f'date="{date}"', 'date="1999-01-01"'),
                 (NEWS, f"({date})", "(1999-01-01)"),
                 (METAINFO, "<li>", "<li>Also: "),
                 (NEWS, "\n- ", "\n- Also: ")]
        for path, old, new in cases:
            full = os.path.join(tmp, path)
            with open(full, encoding="utf-8") as f:
                text = f.read()
            changed, n = text.replace(old, new, 1), text.count(old)
            with open(full, "w", encoding="utf-8") as f:
                f.write(changed)
            faults = differences(version, program, tmp)
            if n == 0 or not any(path in fault for fault in faults):
                print(f"FAIL: {new} in {path} went unnoticed: {faults}")
                failures += 1
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        fake_program("9.99")
        if not any("--version" in fault for fault in differences(version, program, tmp)):
            print("FAIL: another --version went unnoticed")
            failures += 1
    print("self-test: " + ("every difference is caught" if not failures else f"{failures} failures"))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 3 and argv[1] == "--self-test":
        return self_test(argv[2])
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    version, program, source = argv[1:]
    faults = differences(version, program, source)
    for fault in faults:
        print("FAIL:", fault)
    if not faults:
        print(f"every place states version {version}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
