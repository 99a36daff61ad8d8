#!/usr/bin/env python3
"""Checks the built resources against what the art set must hold and what the code asks for.

  check_resources.py --resources DIR --manifest FILE [--sources SOURCE_ROOT]

The manifest lists the names the design asks for. With --sources the game's code is read as
well: every string literal that names a resource (a picture, sound, property list, language
file or shipped recording) and every printf-style name pattern, expanded over the range the code
uses it with (RANGES below), must exist in the built resources as the engine finds it (the
"iphone" sub-directory first, then the root; language files at the root only), or be a frame of a
sprite sheet the code names. Names the code looks up through `valueForFile` (or a helper that
passes its parameter on to it) must also exist as NAME-zh.EXT and NAME-ja.EXT.

Fails (exit 1, one line per fault) when a name is missing or empty, a localised picture lacks
its -zh or -ja variant, a picture is not a readable PNG/JPEG of the kind its name says, a
tiling texture is not power-of-two, a glyph-font sheet is not in the engine's sprite-sheet
format (or a frame lies outside its picture), a sound clips or clicks at its loop point, a
name pattern in the code has no range here, or a `valueForFile` argument cannot be traced to
the names it can take.
"""

import argparse
import os
import plistlib
import re
import struct
import subprocess
import sys
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cppscan  # noqa: E402  (beside this script)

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


# Folders whose code asks for resources.
CODE_FOLDERS = ("Classes", "support", "net", "bridge", "host/desktop")
# The sub-directory the game sets for its look-ups (`MXUtility::setResourceDirectory`); the
# engine tries it before the resource root.
RESOURCE_SUBDIRECTORY = "iphone"
# A literal that is a whole resource name: a file with one of the resource extensions, or a
# shipped recording ("video%d%02d", which has none).
RESOURCE_NAME = re.compile(r"^[\w%./-]+\.(?:png|jpg|mp3|wav|plist|string)$"
                           r"|^video(?:%\d*[du]|\d)+$")
# A bare extension in code means a name glued together at run time, which no check can follow.
GLUED_NAME = re.compile(r"^\.(?:png|jpg|mp3|wav|plist|string)$")
NAME_CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z)?[diouxXs]")


def _scenes(code):
    # fillSceneTable: every scene index below kCNSceneAmount.
    return range(code.number("kCNSceneAmount"))


def _levels(code):
    # Levels are addressed as (scene, level) with level below kCNLevelAmount[scene].
    amounts = code.integers("kCNLevelAmount")
    return [(s, l) for s in range(code.number("kCNSceneAmount")) for l in range(amounts[s])]


def _bikes(code):
    # BKDataShare::mapMoto: catalogue ids 1 … kMotoCount.
    return range(1, code.number("kMotoCount") + 1)


def _riders(code):
    # BKDataShare::mapCharacter: catalogue ids 1 … kRoleCount.
    return range(1, code.number("kRoleCount") + 1)


def _animation_frames(code):
    # CNLoadAnimation: "%s%04d.png" over each g_mxAnimations row (prefix, frame count).
    return [(row[0], i) for row in code.rows("g_mxAnimations")
            if row and isinstance(row[0], str) and isinstance(row[1], int)
            for i in range(row[1])]


def _digits(code):
    # Glyph fonts map the digits 0 … 9 with their frame pattern.
    return range(10)


# Every name pattern the code may use, with the values it is formatted with. A pattern that
# appears in the code without an entry here is a fault: add its range, read from the loop or
# table that feeds it.
RANGES = {
    "scene/scene%d_ground.png": _scenes,
    "scene/scene%d_road.png": _scenes,
    "scene/scene%d_rail.png": _scenes,
    "scene/scene%d_bg2.png": _scenes,
    "scene/scene%d_bg3.png": _scenes,
    "scene/scene%d_bginfinity.jpg": _scenes,
    "level%d%02d.plist": _levels,
    "video%d%02d": _levels,
    "mt/moto%u_shop.png": _bikes,
    "moto/moto%u_wheel.png": _bikes,
    "moto/moto%u_backFork.png": _bikes,
    "moto/moto%u_frontFork.png": _bikes,
    "moto/moto%u_chassis.png": _bikes,
    "avatar/tx_p%u_1.png": _riders,
    "role/role%u_body.png": _riders,
    "character/p%u_1.png": _riders,
    # MXBike::playEngineSounds picks lrand48() % 2 + 1.
    "hs_acc%d.mp3": lambda code: range(1, 3),
    # The busy indicator's spinner, "gt_zr12.png" down to "gt_zr1.png".
    "gt_zr%d.png": lambda code: range(1, 13),
    "%s%04d.png": _animation_frames,
    # Digit frames of the glyph-font sheets (the MXUtility font factories).
    "%u.png": _digits,
    "sn2_%u.png": _digits,
    "sn1_%u.png": _digits,
    "ns%u.png": _digits,
    "n_%u.png": _digits,
    "s_%u.png": _digits,
    "s%u.png": _digits,
    "gk_%u.png": _digits,
}


def resolve(resources, name):
    """Path of a resource as the engine finds it, or None."""
    candidates = [] if name.endswith(".string") else [os.path.join(RESOURCE_SUBDIRECTORY, name)]
    for candidate in candidates + [name]:
        path = os.path.join(resources, candidate)
        if os.path.isfile(path):
            return path
    return None


def expand(pattern, values):
    names = []
    count = len(NAME_CONVERSION.findall(pattern))
    for value in values:
        value = value if isinstance(value, tuple) else (value,)
        if len(value) != count:
            raise ValueError("gives %d values for %d conversions" % (len(value), count))
        names.append(pattern % value)
    return names


def code_names(code, faults):
    """Every resource name the code can ask for: {name: first "file:line" asking for it}, and
    the names looked up through valueForFile."""
    wanted = {}
    for text, relative, line in code.literals():
        where = "%s:%d" % (relative, line)
        if GLUED_NAME.match(text):
            faults.append("%s builds a resource name around %r at run time; use a whole name or "
                          "a printf pattern so it can be checked" % (where, text))
            continue
        if not RESOURCE_NAME.match(text):
            continue
        if not NAME_CONVERSION.search(text):
            wanted.setdefault(text, where)
            continue
        if text not in RANGES:
            faults.append("%s uses the name pattern %r, which has no range in %s RANGES"
                          % (where, text, os.path.basename(__file__)))
            continue
        try:
            for name in expand(text, RANGES[text](code)):
                wanted.setdefault(name, where)
        except (KeyError, ValueError, TypeError, IndexError) as error:
            faults.append("%s: the range of %r cannot be worked out: %s" % (where, text, error))

    localised = {}
    helpers = code.helpers({"valueForFile": [0]})
    for source in code.files:
        for callee, arguments, index in source.calls(helpers):
            where = "%s:%d" % (source.relative, source.tokens[index].line)
            for position in helpers[callee]:
                if position >= len(arguments):
                    continue
                texts, forwarded, unresolved = code.resolve(source, arguments[position], index)
                if unresolved:
                    faults.append("%s passes %s to %s: not a name or pattern this check can "
                                  "follow" % (where, " ".join(t.text for t in arguments[position]),
                                              callee))
                for text in texts:
                    if not NAME_CONVERSION.search(text):
                        if text:
                            localised.setdefault(text, where)
                        continue
                    try:
                        for name in expand(text, RANGES[text](code)):
                            localised.setdefault(name, where)
                    except (KeyError, ValueError, TypeError, IndexError):
                        pass  # reported with the literals above
    for name, where in localised.items():
        wanted.setdefault(name, where)
    return wanted, localised


def sheet_frames(resources, names):
    """Frame names of every sprite sheet among `names`."""
    frames = set()
    for name in names:
        path = resolve(resources, name) if name.endswith(".plist") else None
        if path is None:
            continue
        try:
            with open(path, "rb") as f:
                sheet = plistlib.load(f)
        except Exception:  # reported by the per-file checks
            continue
        if isinstance(sheet, dict) and isinstance(sheet.get("frames"), dict):
            frames.update(sheet["frames"])
    return frames


def check_code(resources, code, checked, faults):
    """Checks the names the code asks for; returns how many there are."""
    wanted, localised = code_names(code, faults)
    frames = sheet_frames(resources, wanted)
    for name, where in sorted(wanted.items()):
        path = resolve(resources, name)
        if path is None and name in frames:
            continue  # a frame of a sprite sheet the code loads
        items = [(name, path)]
        if name in localised:
            items += [(v, resolve(resources, v))
                      for v in (variant(name, "zh"), variant(name, "ja"))]
        for item, item_path in items:
            if item_path is None or os.path.getsize(item_path) == 0:
                faults.append("%s: missing or empty (asked for by %s%s)"
                              % (item, where, ", through valueForFile" if item != name else ""))
            elif item not in checked:
                checked.add(item)
                check_file(resources, os.path.relpath(item_path, resources), faults)
    return len(wanted)


def check_file(resources, item, faults):
    """The checks of one existing file by its kind: pictures, sprite sheets, sounds."""
    path = os.path.join(resources, item)
    ext = os.path.splitext(item)[1]
    if ext in (".png", ".jpg"):
        kind, width, height, _ = picture_size(path)
        if kind != ext[1:]:
            faults.append("%s: not a %s picture" % (item, ext[1:].upper()))
        elif width == 0 or height == 0:
            faults.append("%s: empty picture" % item)
        elif TILING.match(item) and (width & (width - 1) or height & (height - 1)):
            faults.append("%s: tiling texture %dx%d is not power-of-two" % (item, width, height))
    elif ext == ".plist":
        try:
            with open(path, "rb") as f:
                is_sheet = "frames" in plistlib.load(f)
        except Exception as error:  # a broken file is a fault, whatever the reason
            faults.append("%s: not a property list (%s)" % (item, error))
            return
        if is_sheet:
            check_sheet(resources, item, faults)
    elif ext in (".wav", ".mp3"):
        peak = sound_peak_db(path)
        if peak is None:
            faults.append("%s: sox cannot read it" % item)
        elif peak >= PEAK_LIMIT_DB:
            faults.append("%s: peak %.2f dBFS, must stay below %.1f" % (item, peak, PEAK_LIMIT_DB))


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
    parser = argparse.ArgumentParser(
        description="Checks built resources against the manifest and the code.")
    parser.add_argument("--resources", required=True)
    parser.add_argument("--manifest", required=True)
    parser.add_argument("--sources", help="source root: also check what the code asks for")
    args = parser.parse_args()

    faults = []
    names = []
    with open(args.manifest, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if line:
                parts = line.split()
                names.append((parts[0], "localised" in parts[1:]))

    checked = set()
    for name, is_localised in names:
        wanted = [name] + ([variant(name, "zh"), variant(name, "ja")] if is_localised else [])
        for item in wanted:
            path = os.path.join(args.resources, item)
            if not os.path.isfile(path) or os.path.getsize(path) == 0:
                faults.append("%s: missing or empty" % item)
            elif item not in checked:
                checked.add(item)
                if item.endswith(".plist"):
                    check_sheet(args.resources, item, faults)  # the manifest lists only sheets
                else:
                    check_file(args.resources, item, faults)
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

    code_count = 0
    if args.sources:
        code = cppscan.CodeBase(args.sources, CODE_FOLDERS)
        code_count = check_code(args.resources, code, checked, faults)

    for fault in faults:
        print("FAIL " + fault)
    print("%d manifest names and %d names from the code checked, %d faults"
          % (len(names), code_count, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
