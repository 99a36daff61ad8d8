#!/usr/bin/env python3
"""Renders every built picture onto a few labelled review pages.

  contact_sheet.py RESOURCES_DIR OUT_DIR

Pictures are grouped by folder (language variants sit next to their default picture), drawn on
a checkerboard so transparency shows, enlarged when small (the factor is in the label) and
written as OUT_DIR/page-NN-GROUP.png. Glyph-font sheets appear as their pictures.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

PAGE_W, PAGE_H = 1800, 1200
CELL_W, CELL_H = 200, 170
PIC_W, PIC_H = 184, 130
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
GROUPS = [("ride", ("moto/", "mt/", "role/", "avatar/", "character/")),
          ("scenes", ("scene/",)),
          ("animations", ("explode/", "upload/", "gt_zr")),
          ("race", ("iui/", "skip/")),
          ("lobby", ("lobby/",)),
          ("dialogs", ("shop/", "pop/", "jr/", "loading/", "font/"))]


def checker(w, h, size=8):
    tile = Image.new("RGB", (w, h), (200, 200, 206))
    draw = ImageDraw.Draw(tile)
    for y in range(0, h, size):
        for x in range((y // size) % 2 * size, w, size * 2):
            draw.rectangle([x, y, x + size - 1, y + size - 1], fill=(232, 232, 238))
    return tile


def sort_key(name):
    stem, ext = os.path.splitext(name)
    for lang in ("-zh", "-ja"):
        if stem.endswith(lang):
            return (stem[:-len(lang)], 1 if lang == "-zh" else 2)
    return (stem, 0)


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    root, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for old in os.listdir(out):
        if old.startswith("page-") and old.endswith(".png"):
            os.remove(os.path.join(out, old))
    pictures = []
    for base, _, files in os.walk(root):
        for name in files:
            if name.endswith((".png", ".jpg")):
                pictures.append(os.path.relpath(os.path.join(base, name), root))
    font = ImageFont.truetype(FONT, 11)
    title_font = ImageFont.truetype(FONT, 22)
    page_no = 0
    for group, prefixes in GROUPS + [("other", ("",))]:
        members = sorted((p for p in pictures if p.startswith(prefixes)), key=sort_key)
        pictures = [p for p in pictures if p not in members]
        cols, rows = PAGE_W // CELL_W, (PAGE_H - 40) // CELL_H
        for start in range(0, len(members), cols * rows):
            page_no += 1
            page = Image.new("RGB", (PAGE_W, PAGE_H), (40, 44, 58))
            draw = ImageDraw.Draw(page)
            chunk = members[start:start + cols * rows]
            draw.text((12, 8), "%s  (%d-%d of %d)" % (group, start + 1, start + len(chunk),
                                                     len(members)), fill=(255, 220, 120),
                      font=title_font)
            for i, name in enumerate(chunk):
                x = (i % cols) * CELL_W + 8
                y = (i // cols) * CELL_H + 44
                with Image.open(os.path.join(root, name)) as source:
                    picture = source.convert("RGBA")
                w, h = picture.size
                scale = min(PIC_W / w, PIC_H / h)
                scale = min(scale, 4.0) if scale >= 1 else scale
                scale = int(scale) if scale >= 1 else scale
                shown = picture.resize((max(1, int(w * scale)), max(1, int(h * scale))),
                                       Image.NEAREST if scale >= 2 else Image.LANCZOS)
                back = checker(PIC_W, PIC_H)
                back.paste(shown, ((PIC_W - shown.width) // 2, (PIC_H - shown.height) // 2),
                           shown)
                page.paste(back, (x, y))
                caption = "%s  %dx%d" % (name, w, h) + ("  x%.2g" % scale if scale != 1 else "")
                draw.text((x, y + PIC_H + 3), caption[:34], fill=(235, 235, 240), font=font)
                if len(caption) > 34:
                    draw.text((x, y + PIC_H + 16), caption[34:68], fill=(235, 235, 240),
                              font=font)
            page.save(os.path.join(out, "page-%02d-%s.png" % (page_no, group)))
    print("contact_sheet: %d pages in %s" % (page_no, out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
