"""Writes and reads level files: XML property lists with a "tag" and an "element" array.

The writer lays one element per block, keys in a fixed order, so a level reads top to bottom
in riding order and a hand edit shows up as a small diff.
"""

import plistlib
from xml.sax.saxutils import escape

KEYS = ("id", "px", "py", "angle", "sx", "sy", "arc_start", "arc_end")


def _number(value):
    if float(value).is_integer():
        return "<integer>%d</integer>" % int(value)
    return "<real>%s</real>" % repr(float(value))


def level_text(tag, elements, comments=None):
    """The file text of a level. `comments` maps an element index to a line that is written
    as an XML comment above it (what the piece is for)."""
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        "<dict>",
        "\t<key>tag</key>",
        "\t<string>%s</string>" % escape(tag),
        "\t<key>element</key>",
        "\t<array>",
    ]
    for index, e in enumerate(elements):
        if comments and index in comments:
            out.append("\t\t<!-- %s -->" % comments[index].replace("--", "-"))
        out.append("\t\t<dict>")
        for key in KEYS:
            value = e[key]
            if key == "id":
                out.append("\t\t\t<key>id</key><string>%s</string>" % escape(value))
            else:
                out.append("\t\t\t<key>%s</key>%s" % (key, _number(value)))
        out.append("\t\t</dict>")
    out += ["\t</array>", "</dict>", "</plist>", ""]
    return "\n".join(out)


def read_level(path):
    """The root dictionary of a level file (any plist format)."""
    with open(path, "rb") as f:
        return plistlib.load(f)
