#!/usr/bin/env python3
"""Writes the SVG sources of the game's pictures into assets/art/.

The SVG files are the sources the build renders; this script is how the whole set was first drawn
in one consistent style. Run it again after changing a drawing function here: it rewrites only the
files whose text changed, and leaves alone every file it does not draw (hand-made additions).

  tools/assets/author_art.py [--art-dir DIR] [--only PREFIX]
"""

import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art_ride  # noqa: E402
import art_ui  # noqa: E402


def source_name(picture):
    """Picture name -> SVG file name: a.png -> a.svg, a.jpg -> a.jpg.svg."""
    stem, ext = os.path.splitext(picture)
    return stem + ".svg" if ext == ".png" else picture + ".svg"


def localised(picture, lang):
    if lang == "en":
        return picture
    stem, ext = os.path.splitext(picture)
    return "%s-%s%s" % (stem, lang, ext)


def renumber_ids(svg):
    """Numbers gradient and clip ids from 1 in each file, so that drawing one more picture does
    not rewrite the ids of every file drawn after it."""
    ids = re.findall(r'id="([a-z]+\d+)"', svg)
    for n, old in enumerate(ids, 1):
        new = "%s%d" % (re.match(r"[a-z]+", old).group(0), n)
        svg = re.sub(r'(id="|url\(#)%s(?=[")])' % old, r"\g<1>@%s" % new, svg)
    return svg.replace("@", "") if ids else svg


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--art-dir", default=os.path.join(here, "..", "..", "assets", "art"))
    parser.add_argument("--only", default="", help="write only pictures whose name starts so")
    args = parser.parse_args()

    pictures = {}

    def add(name, svg):
        svg = renumber_ids(svg)
        if name in pictures:
            raise SystemExit("author_art: %s drawn twice" % name)
        pictures[name] = svg

    def add_loc(name, draw):
        for lang in art_ui.LANGS:
            add(localised(name, lang), draw(lang))

    art_ride.collect(add)
    art_ui.collect(add, add_loc)

    written = 0
    for name, svg in sorted(pictures.items()):
        if not name.startswith(args.only):
            continue
        target = os.path.join(args.art_dir, source_name(name))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        old = None
        if os.path.exists(target):
            with open(target, encoding="utf-8") as f:
                old = f.read()
        if old != svg:
            with open(target, "w", encoding="utf-8") as f:
                f.write(svg)
            written += 1
    print("author_art: %d pictures, %d files written" % (len(pictures), written))


if __name__ == "__main__":
    main()
