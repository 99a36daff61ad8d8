#!/usr/bin/python3
"""contact_sheet: every level of the game on one picture, at one common scale.

usage: contact_sheet.py --tool VELORAK_LEVEL --dir DIR --out SHEET.png [--scale PX_PER_UNIT]

Renders each of the 130 level files in DIR with "VELORAK_LEVEL render" at the same number of
pixels per level unit, and lays them out one scene per column, in level order, each labelled
with its title, its file name and its three-star limit, so a designer sees the whole set at a
glance: how long and how high each level is, where its obstacles sit, and how the scenes and
tracks differ. The sheet is an SVG that links the pictures, turned into a PNG with rsvg-convert.
Exit status 1 when a level cannot be rendered.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import designs  # noqa: E402

# What velorak-level render covers around the level: the margin, and the flag and the rider
# above their feet (level units).
RENDER_MARGIN = 64.0
FLAG_HEIGHT = 64.0
BIKE_HEIGHT = 48.0
LABEL = 15  # px of the label line above each picture
GAP = 10  # px between pictures
COLUMN_GAP = 24  # px between scenes
HEADER = 34  # px of a scene's heading


def extent(tool, path):
    """(width, height) in level units that velorak-level render draws of the level."""
    run = subprocess.run([tool, "dump", path], capture_output=True, text=True)
    level = json.loads(run.stdout)
    xs, ys = [], []
    for line in level["mainLines"]:
        for p in (line["start"], line["end"]):
            xs.append(p[0])
            ys.append(p[1])
    if level.get("flag"):
        xs.append(level["flag"][0])
        ys.append(level["flag"][1] + FLAG_HEIGHT)
    if level.get("bike"):
        xs.append(level["bike"][0])
        ys.append(level["bike"][1] + BIKE_HEIGHT)
    width = max(xs) - min(xs) + 2 * RENDER_MARGIN
    height = max(0.0, max(ys)) + RENDER_MARGIN
    return width, height


def main():
    parser = argparse.ArgumentParser(prog="contact_sheet.py",
                                     description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 1)[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", required=True, help="the velorak-level program")
    parser.add_argument("--dir", required=True, help="where the level files are")
    parser.add_argument("--out", required=True, help="the PNG to write")
    parser.add_argument("--scale", type=float, default=0.04, help="pixels per level unit")
    args = parser.parse_args()
    limits = designs.star_limits()
    work = tempfile.mkdtemp(prefix="velorak-sheet-")
    columns = []
    status = 0
    for scene, amount in enumerate(designs.LEVEL_AMOUNT):
        column = []
        for level in range(amount):
            name = designs.file_name(scene, level)
            path = os.path.join(args.dir, name)
            width, height = extent(args.tool, path)
            picture = os.path.join(work, name[:-6] + ".png")
            pixels = max(16, round(height * args.scale))
            run = subprocess.run([args.tool, "render", "--height", str(pixels), path, picture],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                sys.stderr.write("contact_sheet: %s: %s" % (name, run.stderr))
                status = 1
                continue
            column.append({
                "picture": picture, "width": width * pixels / height, "height": pixels,
                "label": "%s  %s  3★ %.2f s" % (designs.level_title(scene, level), name[:-6],
                                                 limits[(scene, level)][0]),
                "special": designs.is_special(scene, level),
            })
        columns.append(column)
    widths = [max(item["width"] for item in column) for column in columns]
    heights = [HEADER + sum(LABEL + item["height"] + GAP for item in column) for column in columns]
    total_width = sum(widths) + COLUMN_GAP * (len(columns) + 1)
    total_height = max(heights) + GAP
    body = []
    x = COLUMN_GAP
    for scene, column in enumerate(columns):
        body.append('<text x="%d" y="%d" class="scene">Scene %d: %s</text>' % (
            x, 24, scene + 1, escape(designs.SCENES[scene]["name"])))
        y = HEADER
        for item in column:
            body.append('<text x="%d" y="%d" class="%s">%s</text>' % (
                x, y + LABEL - 3, "special" if item["special"] else "normal",
                escape(item["label"])))
            y += LABEL
            body.append('<image x="%d" y="%d" width="%.1f" height="%d" href="file://%s"/>' % (
                x, y, item["width"], item["height"], escape(item["picture"])))
            y += item["height"] + GAP
        x += widths[scene] + COLUMN_GAP
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d">'
           '<style>text{font-family:sans-serif;font-size:12px;fill:#dde3ea}'
           '.scene{font-size:20px;font-weight:bold}.special{fill:#ffcf5a}</style>'
           '<rect width="100%%" height="100%%" fill="#20252b"/>%s</svg>'
           % (total_width, total_height, "".join(body)))
    sheet = os.path.join(work, "sheet.svg")
    with open(sheet, "w", encoding="utf-8") as f:
        f.write(svg)
    run = subprocess.run(["rsvg-convert", "--unlimited", "-o", args.out, sheet],
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write("contact_sheet: rsvg-convert: %s" % run.stderr)
        return 1
    print("%s: %dx%d, %d levels at %.3f px per unit" % (
        args.out, total_width, total_height, sum(len(c) for c in columns), args.scale))
    subprocess.run(["rm", "-rf", work])
    return status


if __name__ == "__main__":
    sys.exit(main())
