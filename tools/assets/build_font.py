#!/usr/bin/env python3
"""Builds one glyph-font sprite sheet (picture + property list) from its description.

  build_font.py FONT.json OUT_PREFIX

FONT.json names the glyph frames and the look of the font; OUT_PREFIX.png and OUT_PREFIX.plist
are written (for example Resources/font/font_fs). Every glyph gets a cell of the same size,
because the glyph labels lay glyphs out at a fixed pitch. The property list is the engine's
sprite-sheet format: frames with their rectangles in pixels from the picture's top-left corner.
"""

import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from artkit import INK, doc, label, lin_grad, text_width  # noqa: E402

PAD = 2  # transparent pixels between cells, so linear filtering never bleeds a neighbour in


def frames_of(spec):
    """(character, frame name) pairs: the ten digits from the pattern, then the extras."""
    pairs = [(str(d), spec["digits"].replace("%u", str(d))) for d in range(10)]
    pairs += list(spec.get("extra", {}).items())
    return pairs


def sheet_svg(spec, pairs):
    cw, ch = spec["cell"]
    columns = min(len(pairs), spec.get("columns", 8))
    rows = (len(pairs) + columns - 1) // columns
    width = columns * (cw + PAD) + PAD
    height = rows * (ch + PAD) + PAD
    top, bottom = spec["fill"]
    defs = lin_grad("fill", top, bottom, 0, 0, 0, 1)
    body = ""
    rects = []
    for i, (char, _) in enumerate(pairs):
        x = PAD + (i % columns) * (cw + PAD)
        y = PAD + (i // columns) * (ch + PAD)
        rects.append((x, y, cw, ch))
        glyph = spec.get("draw", {}).get(char, char)
        # The gradient is in user space of the cell so every glyph shades alike.
        size = spec["size"]
        stroke_width = spec.get("stroke_width", size * 0.16)
        # Narrow the glyph (not its height) until it and its outline fit the cell, and clip to
        # the cell so that nothing spills into a neighbour.
        squeeze = min(1.0, (cw - stroke_width) / max(text_width(glyph, size), 1.0))
        defs += ('<clipPath id="c%d"><rect x="0" y="0" width="%d" height="%d"/></clipPath>\n'
                 % (i, cw, ch))
        body += ('<g transform="translate(%d,%d)" clip-path="url(#c%d)">\n' % (x, y, i)
                 + '<g transform="translate(%g,0) scale(%g,1)">\n' % (cw / 2.0, squeeze)
                 + label(glyph, 0, ch / 2.0 + spec.get("baseline", 0), size, "url(#fill)",
                         spec.get("stroke", INK), stroke_width)
                 + "</g></g>\n")
    defs = defs.replace('<linearGradient id="fill"',
                        '<linearGradient id="fill" gradientUnits="userSpaceOnUse"')
    defs = defs.replace('x1="0" y1="0" x2="0" y2="1"',
                        'x1="0" y1="%g" x2="0" y2="%g"' % (ch * 0.15, ch * 0.85))
    return doc(width, height, body, defs), rects, (width, height)


def plist_text(pairs, rects, size, picture):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "\t<key>frames</key>", "\t<dict>"]
    for (_, name), (x, y, w, h) in zip(pairs, rects):
        out += ["\t\t<key>%s</key>" % name, "\t\t<dict>",
                "\t\t\t<key>frame</key>", "\t\t\t<string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
                "\t\t\t<key>offset</key>", "\t\t\t<string>{0,0}</string>",
                "\t\t\t<key>rotated</key>", "\t\t\t<false/>",
                "\t\t\t<key>sourceSize</key>", "\t\t\t<string>{%d,%d}</string>" % (w, h),
                "\t\t</dict>"]
    out += ["\t</dict>", "\t<key>metadata</key>", "\t<dict>",
            "\t\t<key>format</key>", "\t\t<integer>2</integer>",
            "\t\t<key>size</key>", "\t\t<string>{%d,%d}</string>" % size,
            "\t\t<key>textureFileName</key>", "\t\t<string>%s</string>" % picture,
            "\t</dict>", "</dict>", "</plist>", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    with open(sys.argv[1], encoding="utf-8") as f:
        spec = json.load(f)
    prefix = sys.argv[2]
    pairs = frames_of(spec)
    svg, rects, size = sheet_svg(spec, pairs)
    os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as tmp:
        tmp.write(svg)
    try:
        subprocess.run(["rsvg-convert", "-o", prefix + ".png", tmp.name], check=True)
    finally:
        os.unlink(tmp.name)
    with open(prefix + ".plist", "w", encoding="utf-8") as f:
        f.write(plist_text(pairs, rects, size, os.path.basename(prefix) + ".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
