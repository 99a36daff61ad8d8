#!/usr/bin/env python3
"""Checks the built resources against the manifest of names the game asks for.

  check_resources.py --resources DIR --manifest FILE

Fails (exit 1, one line per fault) when a listed name is missing or empty, a localised picture
lacks its -zh or -ja variant, a picture is not a readable PNG/JPEG of the kind its name says,
a tiling texture is not power-of-two, a glyph-font sheet is not in the engine's sprite-sheet
format (or a frame lies outside its picture), or a sound clips or clicks at its loop point.
"""

import argparse
import os
import plistlib
import re
import struct
import subprocess
import sys
import wave

# Textures the game repeats (terrain strips, ground fill, scrolling backgrounds).
TILING = re.compile(r"^scene/scene\d_(ground|road|rail|bg2|bg3)\.png$")
# Engine loops: played with the loop flag, so their ends must meet.
LOOPS = ("es_stop.wav", "es_move.wav")
PEAK_LIMIT_DB = -1.0


def picture_size(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] == b"\x89PNG\r\n\x1a\n":
        width, height = struct.unpack(">II", data[16:24])
        return "png", width, height, data[25]
    if data[:2] == b"\xff\xd8":
        i = 2
        while i + 9 < len(data):
            if data[i] != 0xFF:
                i += 1
                continue
            marker = data[i + 1]
            length = struct.unpack(">H", data[i + 2:i + 4])[0]
            if marker in (0xC0, 0xC1, 0xC2):
                height, width = struct.unpack(">HH", data[i + 5:i + 9])
                return "jpg", width, height, None
            i += 2 + length
    return None, 0, 0, None


def variant(name, lang):
    stem, ext = os.path.splitext(name)
    return "%s-%s%s" % (stem, lang, ext)


def parse_pair(text):
    numbers = [int(n) for n in re.findall(r"-?\d+", text)]
    return numbers


def check_sheet(resources, plist_name, faults):
    path = os.path.join(resources, plist_name)
    try:
        with open(path, "rb") as f:
            sheet = plistlib.load(f)
    except Exception as error:  # a broken file is a fault to report, whatever the reason
        faults.append("%s: not a property list (%s)" % (plist_name, error))
        return
    meta = sheet.get("metadata", {})
    frames = sheet.get("frames", {})
    if meta.get("format") != 2 or not frames:
        faults.append("%s: needs metadata format 2 and frames" % plist_name)
        return
    picture = os.path.join(os.path.dirname(plist_name), meta.get("textureFileName", ""))
    kind, width, height, _ = picture_size(os.path.join(resources, picture)) \
        if os.path.isfile(os.path.join(resources, picture)) else (None, 0, 0, None)
    if kind != "png":
        faults.append("%s: texture %s missing or not PNG" % (plist_name, picture))
        return
    if parse_pair(meta.get("size", "")) != [width, height]:
        faults.append("%s: metadata size %s is not the picture's %dx%d"
                      % (plist_name, meta.get("size"), width, height))
    sizes = set()
    for name, frame in frames.items():
        x, y, w, h = (parse_pair(frame.get("frame", "")) + [0, 0, 0, 0])[:4]
        if frame.get("rotated") is not False or parse_pair(frame.get("offset", "")) != [0, 0]:
            faults.append("%s: frame %s must be unrotated with offset {0,0}" % (plist_name, name))
        if parse_pair(frame.get("sourceSize", "")) != [w, h]:
            faults.append("%s: frame %s sourceSize differs from its frame" % (plist_name, name))
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > width or y + h > height:
            faults.append("%s: frame %s lies outside the picture" % (plist_name, name))
        sizes.add((w, h))
    # The glyph labels place glyphs at a fixed pitch, so a font's glyphs share one size.
    if len(sizes) != 1:
        faults.append("%s: glyphs of different sizes %s" % (plist_name, sorted(sizes)))


# Frame names each glyph font must hold (the label factories map characters to these).
FONT_FRAMES = {
    "font/font_lifeNum.plist": ("%u.png", ["x.png"]),
    "font/font_stage3.plist": ("sn2_%u.png", []),
    "font/font_stage1.plist": ("sn1_%u.png", []),
    "font/font_nlv.plist": ("ns%u.png", ["nsg.png", "nss.png"]),
    "font/font_ngk.plist": ("n_%u.png", ["n_xg.png"]),
    "font/font_fs.plist": ("s_%u.png", ["s_mh.png"]),
    "font/font_lv.plist": ("s%u.png", ["sg.png", "ss.png"]),
    "font/font_gk.plist": ("gk_%u.png", ["gk_s.png", "gk_dot.png"]),
}


def check_font_frames(resources, faults):
    for plist_name, (pattern, extra) in FONT_FRAMES.items():
        path = os.path.join(resources, plist_name)
        if not os.path.isfile(path):
            continue  # reported as missing by the manifest check
        with open(path, "rb") as f:
            frames = plistlib.load(f).get("frames", {})
        wanted = [pattern.replace("%u", str(d)) for d in range(10)] + extra
        for name in wanted:
            if name not in frames:
                faults.append("%s: no frame %s" % (plist_name, name))


def sound_peak_db(path):
    result = subprocess.run(["sox", path, "-n", "stats"], capture_output=True, text=True)
    match = re.search(r"Pk lev dB\s+(-?[\d.]+|-inf)", result.stderr)
    if result.returncode != 0 or not match:
        return None
    return float(match.group(1)) if match.group(1) != "-inf" else -200.0


def loop_seam(path):
    """Jump between the last and first sample, against the largest step inside the sound."""
    with wave.open(path) as w:
        if w.getsampwidth() != 2:
            return None
        data = w.readframes(w.getnframes())
        channels = w.getnchannels()
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[::channels]
    inner = max(abs(samples[i + 1] - samples[i]) for i in range(len(samples) - 1))
    return abs(samples[0] - samples[-1]), inner


def main():
    parser = argparse.ArgumentParser(description="Checks built resources against the manifest.")
    parser.add_argument("--resources", required=True)
    parser.add_argument("--manifest", required=True)
    args = parser.parse_args()

    faults = []
    names = []
    with open(args.manifest, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                parts = line.split()
                names.append((parts[0], "localised" in parts[1:]))

    for name, is_localised in names:
        wanted = [name] + ([variant(name, "zh"), variant(name, "ja")] if is_localised else [])
        for item in wanted:
            path = os.path.join(args.resources, item)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                faults.append("%s: missing or empty" % item)
                continue
            ext = os.path.splitext(item)[1]
            if ext in (".png", ".jpg"):
                kind, width, height, _ = picture_size(path)
                if kind != ext[1:]:
                    faults.append("%s: not a %s picture" % (item, ext[1:].upper()))
                elif width == 0 or height == 0:
                    faults.append("%s: empty picture" % item)
                elif TILING.match(item) and (width & (width - 1) or height & (height - 1)):
                    faults.append("%s: tiling texture %dx%d is not power-of-two"
                                  % (item, width, height))
        if name.endswith(".plist"):
            check_sheet(args.resources, name, faults)
        if name.endswith((".wav", ".mp3")) and os.path.isfile(os.path.join(args.resources, name)):
            peak = sound_peak_db(os.path.join(args.resources, name))
            if peak is None:
                faults.append("%s: sox cannot read it" % name)
            elif peak >= PEAK_LIMIT_DB:
                faults.append("%s: peak %.2f dBFS, must stay below %.1f" % (name, peak,
                                                                           PEAK_LIMIT_DB))
    check_font_frames(args.resources, faults)
    for name in LOOPS:
        path = os.path.join(args.resources, name)
        if os.path.isfile(path):
            seam = loop_seam(path)
            if seam is None:
                faults.append("%s: loops must be 16-bit WAV" % name)
            elif seam[0] > seam[1]:
                faults.append("%s: clicks at the loop point (jump %d, largest inner step %d)"
                              % (name, seam[0], seam[1]))

    for fault in faults:
        print("FAIL " + fault)
    print("%d names checked, %d faults" % (len(names), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
