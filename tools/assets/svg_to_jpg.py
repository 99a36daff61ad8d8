#!/usr/bin/env python3
"""Renders an SVG to a JPEG picture (for the names the game asks for as .jpg).

  svg_to_jpg.py IN.svg OUT.jpg
"""

import os
import subprocess
import sys
import tempfile

from PIL import Image


def main():
    if len(sys.argv) != 3 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    source, target = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    fd, png = tempfile.mkstemp(suffix=".png")
    os.close(fd)
    try:
        subprocess.run(["rsvg-convert", "-o", png, source], check=True)
        with Image.open(png) as picture:
            # JPEG has no alpha: flatten onto black (the sky pictures are opaque anyway).
            flat = Image.new("RGB", picture.size, (0, 0, 0))
            flat.paste(picture.convert("RGBA"), mask=picture.convert("RGBA").split()[3])
            flat.save(target, "JPEG", quality=90, optimize=True)
    finally:
        os.unlink(png)
    return 0


if __name__ == "__main__":
    sys.exit(main())
