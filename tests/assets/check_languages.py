#!/usr/bin/env python3
"""Checks the four language files against the key list and the code.

  check_languages.py --resources DIR --keys keys.txt [--sources SOURCE_ROOT]

Every key of keys.txt must have a non-empty text in en, zh, ja and ko.string, with the same
printf conversions in the same order as the key (a text that changes them would make the game
format garbage or crash); every valueForString("...") literal in the game's code must be a listed
key. The files are read exactly as the game reads them: an entry runs from a double quote to the
next ";" and is split at double quotes into key, separator and text.
"""

import argparse
import os
import re
import sys

LANGUAGES = ("en.string", "zh.string", "ja.string", "ko.string")
MAX_ENTRY = 10239
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?[diouxXeEfgGcsp%]")


def parse(text):
    table = {}
    position = 0
    while position < len(text):
        quote = text.find('"', position)
        if quote < 0:
            break
        if quote + 1 >= len(text) or text[quote + 1] == ";":
            position = quote + 2
            continue
        end = text.find(";", quote + 1)
        end = len(text) if end < 0 else end
        entry = text[quote + 1:min(end, quote + MAX_ENTRY)]
        position = end + 1
        pieces = [p for p in entry.split('"') if p]
        if len(pieces) >= 3:
            table[pieces[0]] = pieces[2]
    return table


def code_keys(root):
    found = {}
    pattern = re.compile(r'valueForString\s*\(\s*"((?:[^"\\]|\\.)*)"')
    for folder in ("Classes", "net", "support", "bridge", "host"):
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(base, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        for key in pattern.findall(f.read()):
                            found.setdefault(key, path)
    return found


def main():
    parser = argparse.ArgumentParser(description="Checks the language files.")
    parser.add_argument("--resources", required=True)
    parser.add_argument("--keys", required=True)
    parser.add_argument("--sources")
    args = parser.parse_args()

    with open(args.keys, encoding="utf-8") as f:
        keys = [ln.rstrip("\n") for ln in f if ln.strip() and not ln.startswith("#")]
    faults = []
    for language in LANGUAGES:
        path = os.path.join(args.resources, language)
        try:
            with open(path, encoding="utf-8") as f:
                table = parse(f.read())
        except (OSError, UnicodeDecodeError) as error:
            faults.append("%s: cannot be read as UTF-8 (%s)" % (language, error))
            continue
        for key in keys:
            value = table.get(key, "")
            if not value:
                faults.append("%s: no text for %r" % (language, key))
            elif CONVERSION.findall(value) != CONVERSION.findall(key):
                faults.append("%s: %r changes the conversions of %r" % (language, value, key))
        for key in table:
            if key not in keys:
                faults.append("%s: key %r is not in the key list" % (language, key))
    if args.sources:
        for key, path in sorted(code_keys(args.sources).items()):
            if key not in keys:
                faults.append("%s asks for %r, which is not in the key list" % (path, key))
    for fault in faults:
        print("FAIL " + fault)
    print("%d keys in %d files, %d faults" % (len(keys), len(LANGUAGES), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
