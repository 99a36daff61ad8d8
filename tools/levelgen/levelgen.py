#!/usr/bin/python3
"""levelgen: writes, lists and checks Velorak's level files.

usage: levelgen.py generate [LEVEL ...] [--force] [--dir DIR]
       levelgen.py plan [LEVEL ...]
       levelgen.py status [--dir DIR]
       levelgen.py check --tool VELORAK_LEVEL [--dir DIR]

LEVEL names one level or a scene: "1:5", "level105", "level105.plist", or "1:*"; none means all
130 levels. DIR is where the level files live (default: assets/levels of this work tree).

  generate  writes the named levels from their plans (designs.py, tuning.json), each one the
            same every time. A level whose file was edited by hand, i.e. whose hash differs
            from the one recorded in DIR/generated.json when it was written, is left alone
            and reported; --force overwrites it. Exit status 1 when a level was skipped or
            failed.
  plan      prints each level's plan: features, estimated and target seconds, length.
  status    lists the level files that were edited by hand or are missing.
  check     runs "VELORAK_LEVEL check" on every one of the 130 level files in DIR and fails
            when one is missing or has a problem.
"""

import argparse
import hashlib
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import designs  # noqa: E402
from plist import level_text  # noqa: E402
from track import TrackError  # noqa: E402

DEFAULT_DIR = os.path.join(designs.ROOT, "assets", "levels")
MANIFEST = "generated.json"


def all_levels():
    return [(s, l) for s in range(len(designs.LEVEL_AMOUNT))
            for l in range(designs.LEVEL_AMOUNT[s])]


def parse_levels(names):
    if not names:
        return all_levels()
    chosen = []
    for name in names:
        text = name[:-6] if name.endswith(".plist") else name
        if text.startswith("level") and len(text) == 8 and text[5:].isdigit():
            scene, levels = int(text[5]), [int(text[6:])]
        elif ":" in text:
            scene_text, level_text_ = text.split(":", 1)
            if not scene_text.isdigit():
                raise SystemExit("levelgen: bad level name %r" % name)
            scene = int(scene_text)
            if scene >= len(designs.LEVEL_AMOUNT):
                raise SystemExit("levelgen: there is no scene %d" % scene)
            if level_text_ == "*":
                levels = list(range(designs.LEVEL_AMOUNT[scene]))
            elif level_text_.isdigit():
                levels = [int(level_text_)]
            else:
                raise SystemExit("levelgen: bad level name %r" % name)
        else:
            raise SystemExit("levelgen: bad level name %r (try 1:5, level105 or 1:*)" % name)
        if scene >= len(designs.LEVEL_AMOUNT) or any(
                l >= designs.LEVEL_AMOUNT[scene] for l in levels):
            raise SystemExit("levelgen: %r is not a level of the game" % name)
        chosen += [(scene, l) for l in levels if (scene, l) not in chosen]
    return chosen


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read_manifest(directory):
    path = os.path.join(directory, MANIFEST)
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def write_manifest(directory, manifest):
    path = os.path.join(directory, MANIFEST)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(dict(sorted(manifest.items())), f, indent=1)
        f.write("\n")
    os.replace(tmp, path)


def hand_edited(directory, manifest, file):
    """True when the file exists and is not byte for byte what levelgen last wrote."""
    path = os.path.join(directory, file)
    if not os.path.exists(path):
        return False
    with open(path, "rb") as f:
        current = digest(f.read())
    return manifest.get(file, {}).get("sha256") != current


def make(scene, level, limits, tuning):
    """(file text, plan, laid features, estimate, target) of a level."""
    p = designs.plan(scene, level, limits, tuning)
    track, estimate, target, laid = designs.build(p)
    text = level_text(designs.describe(p, laid), track.elements, track.comments)
    return text, p, laid, estimate, target, track


def cmd_generate(args):
    directory = args.dir
    os.makedirs(directory, exist_ok=True)
    limits = designs.star_limits()
    tuning = designs.load_tuning()
    manifest = read_manifest(directory)
    status = 0
    written = 0
    for scene, level in parse_levels(args.levels):
        file = designs.file_name(scene, level)
        if hand_edited(directory, manifest, file) and not args.force:
            print("%s: edited by hand, left alone (--force overwrites it)" % file)
            status = 1
            continue
        try:
            text = make(scene, level, limits, tuning)[0]
        except TrackError as error:
            print("%s: not written: %s" % (file, error))
            status = 1
            continue
        data = text.encode("utf-8")
        path = os.path.join(directory, file)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)
        manifest[file] = {"sha256": digest(data)}
        written += 1
    write_manifest(directory, manifest)
    print("levelgen: %d level file%s written to %s" % (written, "" if written == 1 else "s",
                                                       directory))
    return status


def cmd_plan(args):
    limits = designs.star_limits()
    tuning = designs.load_tuning()
    print("%-9s %-6s %6s %6s %6s %7s  %s" % ("level", "title", "3star", "target", "est",
                                              "length", "features"))
    status = 0
    for scene, level in parse_levels(args.levels):
        try:
            _, p, laid, estimate, target, track = make(scene, level, limits, tuning)
        except TrackError as error:
            print("%s: %s" % (designs.file_name(scene, level), error))
            status = 1
            continue
        length = track.finish_point[0] - track.start_point[0]
        print("%-9s %-6s %6.2f %6.2f %6.2f %7.0f  %s" % (p["name"], p["title"], p["limits"][0],
                                                        target, estimate, length,
                                                        " ".join(laid)))
    return status


def cmd_status(args):
    manifest = read_manifest(args.dir)
    status = 0
    for scene, level in all_levels():
        file = designs.file_name(scene, level)
        if not os.path.exists(os.path.join(args.dir, file)):
            print("%s: missing" % file)
            status = 1
        elif hand_edited(args.dir, manifest, file):
            print("%s: edited by hand" % file)
    return status


def cmd_check(args):
    failures = 0
    for scene, level in all_levels():
        path = os.path.join(args.dir, designs.file_name(scene, level))
        if not os.path.exists(path):
            print("%s: missing" % path)
            failures += 1
            continue
        run = subprocess.run([args.tool, "check", path], capture_output=True, text=True)
        if run.returncode != 0:
            sys.stdout.write(run.stdout + run.stderr)
            failures += 1
    total = len(all_levels())
    print("levels: %d passed, %d failed" % (total - failures, failures))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(
        prog="levelgen.py", description=__doc__.split("\n\n", 1)[0],
        epilog=__doc__.split("\n\n", 1)[1], formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    g = sub.add_parser("generate", help="write level files")
    g.add_argument("levels", nargs="*")
    g.add_argument("--force", action="store_true", help="overwrite hand-edited files too")
    g.add_argument("--dir", default=DEFAULT_DIR)
    pl = sub.add_parser("plan", help="print the levels' plans")
    pl.add_argument("levels", nargs="*")
    st = sub.add_parser("status", help="list hand-edited and missing files")
    st.add_argument("--dir", default=DEFAULT_DIR)
    ch = sub.add_parser("check", help="run velorak-level check on every level")
    ch.add_argument("--tool", required=True)
    ch.add_argument("--dir", default=DEFAULT_DIR)
    args = parser.parse_args()
    return {"generate": cmd_generate, "plan": cmd_plan, "status": cmd_status,
            "check": cmd_check}[args.command](args)


if __name__ == "__main__":
    sys.exit(main())
