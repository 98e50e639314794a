#!/usr/bin/env python3
"""Checks the Qt Linguist files in translations/: every text is translated, keeps the
placeholders (%1, %2, ...) of its English text and its access key sign, and the access keys
of one window (one context) are not given twice.

Usage: check-translations.py TRANSLATIONS_DIR
"""
import glob
import os
import re
import sys
import xml.etree.ElementTree as ET


def faults_of(path):
    faults = []
    for context in ET.parse(path).getroot().iter("context"):
        name = context.find("name").text
        keys = {}
        for message in context.iter("message"):
            source = message.find("source").text
            element = message.find("translation")
            text = element.text or ""
            where = f"{os.path.basename(path)}: {name}: {source!r}"
            if not text or element.get("type") in ("unfinished", "obsolete", "vanished"):
                faults.append(f"{where}: not translated")
                continue
            if sorted(re.findall(r"%\d", source)) != sorted(re.findall(r"%\d", text)):
                faults.append(f"{where}: the placeholders differ in {text!r}")
            if source.count("&") != text.count("&"):
                faults.append(f"{where}: the access key sign differs in {text!r}")
            elif "&" in text:
                key = text[text.index("&") + 1].lower()
                if key in keys:
                    faults.append(f"{where}: access key {key!r} also in {keys[key]!r}")
                keys[key] = text
    return faults


def main(argv):
    files = sorted(glob.glob(os.path.join(argv[1], "*.ts")))
    faults = [f for path in files for f in faults_of(path)]
    for fault in faults:
        print("FAIL:", fault)
    print(f"{len(files)} catalogues checked, {len(faults)} faults")
    return 1 if faults or not files else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
