#!/usr/bin/env python3
"""Checks the four language files against the key list and the code.

  check_languages.py --resources DIR --keys keys.txt [--sources SOURCE_ROOT]

Every key of keys.txt must have a non-empty text in en, zh, ja and ko.string, with the same
printf conversions in the same order as the key (a text that changes them would make the game
format garbage or crash); every key the game's code looks up must be a listed key with a text
in all four files. A key the code looks up is an argument of `valueForString`, or of a helper
that passes one of its parameters on to it (such as a file's `localised` or a dialog's title):
a literal, a string constant, a table of texts indexed by the call (the catalogue's names), or
a choice between literals; any other argument is a fault, because no check could see which
texts it carries. The files are read exactly as the game reads them: an entry runs from a
double quote to the next ";" and is split at double quotes into key, separator and text.
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cppscan  # noqa: E402  (beside this script)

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


CODE_FOLDERS = ("Classes", "net", "support", "bridge", "host/desktop")


def code_keys(root, faults):
    """{key: first "file:line" looking it up} over the game's code."""
    code = cppscan.CodeBase(root, CODE_FOLDERS)
    helpers = code.helpers({"valueForString": [0]})
    found = {}
    for source in code.files:
        for callee, arguments, index in source.calls(helpers):
            where = "%s:%d" % (source.relative, source.tokens[index].line)
            for position in helpers[callee]:
                if position >= len(arguments):
                    continue
                texts, forwarded, unresolved = code.resolve(source, arguments[position], index)
                if unresolved:
                    faults.append("%s passes %s to %s: not a key this check can follow"
                                  % (where, " ".join(t.text for t in arguments[position]),
                                     callee))
                for text in texts:
                    if text:  # an empty text is shown as it is
                        found.setdefault(text, where)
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
    tables = {}
    for language in LANGUAGES:
        path = os.path.join(args.resources, language)
        try:
            with open(path, encoding="utf-8") as f:
                table = parse(f.read())
        except (OSError, UnicodeDecodeError) as error:
            faults.append("%s: cannot be read as UTF-8 (%s)" % (language, error))
            continue
        tables[language] = table
        for key in keys:
            value = table.get(key, "")
            if not value:
                faults.append("%s: no text for %r" % (language, key))
            elif CONVERSION.findall(value) != CONVERSION.findall(key):
                faults.append("%s: %r changes the conversions of %r" % (language, value, key))
        for key in table:
            if key not in keys:
                faults.append("%s: key %r is not in the key list" % (language, key))
    used = 0
    if args.sources:
        found = code_keys(args.sources, faults)
        used = len(found)
        for key, where in sorted(found.items()):
            if key not in keys:
                faults.append("%s asks for %r, which is not in the key list" % (where, key))
            for language, table in tables.items():
                if not table.get(key) and key not in keys:  # listed keys are reported above
                    faults.append("%s: no text for %r (asked for by %s)" % (language, key, where))
    for fault in faults:
        print("FAIL " + fault)
    print("%d keys in %d files, %d looked up by the code, %d faults"
          % (len(keys), len(LANGUAGES), used, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
