#!/usr/bin/python3
"""tune_levels: makes every level need a rider, and fit its star limits with a keyboard run.

usage: tune_levels.py BUILD_DIR [LEVEL ...] [-j N]

For each named level (none: every level outside scene 0's ten tutorial levels) it tries plans
from its own upwards, harder step by step (more difficulty, other seeds, then an added obstacle
of the scene's kind), until

  - no constant rider finishes it: throttle held with any fixed lean from -1 to 1 g, never
    braking (`velorak-ride --constant-riders`), and
  - the autopilot finds a keyboard run that earns three stars within 80-100 % of the
    three-star limit (`velorak-ride --autopilot`); a run that is too slow shortens the level;
  - difficulty rises through the scene: the run of one of the scene's last ten levels changes
    keys at least LATE_CHANGES times per second and took the search at least LATE_ATTEMPTS
    rides; one of the first ten (outside the tutorial) at most EARLY_CHANGES per second. When
    no plan within MAX_TRIES meets that, the passing plan closest to it is kept.

The plan that passes is written into tuning.json (seed, difficulty, features, stretch) and the
level file is generated from it, so `levelgen.py generate` gives the same file again. Then run
tools/autopilot/solve_levels.sh BUILD_DIR to write the solutions, recordings and FIT.md.
Everything is deterministic: the same tuning.json and level names give the same result.
Exit status 1 when a level found no plan (it keeps its old one).
"""

import argparse
import json
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import designs  # noqa: E402
import levelgen  # noqa: E402
from plist import level_text  # noqa: E402
from track import TrackError  # noqa: E402

# How much harder each round makes the level, on the 0-1 difficulty scale.
PUSHES = (0.0, 0.1, 0.2, 0.3, 0.45, 0.6, 0.8)
# The last ten levels of a scene start harder and carry more obstacles that ask for control.
LATE_PUSHES = (0.2, 0.35, 0.5, 0.7, 0.9)
# Seeds tried per push, as offsets from the level's own.
SEED_OFFSETS = (0, 1, 2)
# From this push on, one obstacle that asks for control is added, by scene.
ADD_FROM = 0.3
CONTROL = ("halfpipe", "jump", "chain", "jump")
# Shortening a level that rides too slowly: at most this many times per plan.
RESIZES = 3
# The rise of difficulty through a scene (see the module text).
LATE_CHANGES = 4.5
LATE_ATTEMPTS = 10
EARLY_CHANGES = 3.5
# Plans tried per level before the closest one is taken, and the autopilot's rides per plan.
MAX_TRIES = 10
MAX_ATTEMPTS = 600


def ride_tool(build):
    return os.path.join(build, "tools", "velorak-ride")


def constant_riders_fail(build, scene, level):
    run = subprocess.run([ride_tool(build), "--constant-riders", "--scene", str(scene),
                          "--level", str(level)], capture_output=True, text=True)
    return json.loads(run.stdout)["finishedByConstantRiders"] == 0


def autopilot(build, scene, level):
    """The autopilot's result, with "changes": the run's key changes per ride-second."""
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "run.input")
        run = subprocess.run([ride_tool(build), "--autopilot", "--quiet", "--scene", str(scene),
                              "--level", str(level), "--max-attempts", str(MAX_ATTEMPTS),
                              "--save-inputs", script], capture_output=True, text=True)
        try:
            result = json.loads(run.stdout)
        except ValueError:
            return {}
        if os.path.exists(script) and result.get("seconds"):
            with open(script, encoding="utf-8") as f:
                lines = [l for l in f if l.strip() and not l.startswith("#")]
            result["changes"] = (len(lines) - 1) / result["seconds"]
    return result


def shortfall(scene, level, result):
    """How far a fitting run misses the difficulty the level's place asks for (0: not at all)."""
    count = designs.LEVEL_AMOUNT[scene]
    changes = result.get("changes", 0.0)
    if level >= count - 10:
        return (max(0.0, LATE_CHANGES - changes) +
                max(0, LATE_ATTEMPTS - result.get("attempts", 0)) / LATE_ATTEMPTS)
    if level < 10 and scene > 0:
        return max(0.0, changes - EARLY_CHANGES)
    return 0.0


def candidates(scene, level, base):
    """Plan overrides to try, easiest first."""
    limits = designs.star_limits()
    plan = designs.plan(scene, level, limits, {designs.file_name(scene, level)[:-6]: base})
    seed = plan["seed"]
    late = level >= designs.LEVEL_AMOUNT[scene] - 10
    for push in (LATE_PUSHES if late else PUSHES):
        for offset in SEED_OFFSETS:
            override = dict(base)
            override.pop("features", None)
            override["difficulty"] = round(min(1.0, plan["difficulty"] + push), 3)
            override["seed"] = seed + offset * 7919
            if push >= ADD_FROM or late:
                drawn = designs.plan(scene, level, limits,
                                     {plan["name"]: dict(override, features=None)})
                track, _, _, laid = designs.build(drawn)
                if late:
                    # Obstacles that ask for control a third and two thirds of the way in:
                    # the planner drops features from the end when the time runs short.
                    laid = list(laid)
                    laid.insert(len(laid) // 3, CONTROL[scene])
                    laid.insert(2 * len(laid) // 3, "rocks")
                    laid.insert(len(laid) // 2, CONTROL[(scene + 1) % len(CONTROL)])
                    override["features"] = laid
                else:
                    override["features"] = laid + [CONTROL[scene]]
            yield override


def write_trial(build, scene, level, tuning):
    text = levelgen.make(scene, level, designs.star_limits(), tuning)[0]
    with open(os.path.join(build, "Resources", designs.file_name(scene, level)), "w",
              encoding="utf-8") as f:
        f.write(text)


def tune(job):
    build, scene, level, base = job
    name = designs.file_name(scene, level)[:-6]
    tried = 0
    best = None  # (shortfall, override, result)
    for override in candidates(scene, level, base):
        if tried >= MAX_TRIES and best is not None:
            break
        for _ in range(RESIZES + 1):
            tried += 1
            tuning = designs.load_tuning()
            tuning[name] = override
            try:
                write_trial(build, scene, level, tuning)
            except TrackError:
                break
            if not constant_riders_fail(build, scene, level):
                break
            result = autopilot(build, scene, level)
            if result.get("fits"):
                miss = shortfall(scene, level, result)
                if best is None or miss < best[0]:
                    best = (miss, override, result)
                break
            if not result.get("finished"):
                break
            fastest = result.get("fastestFrames", 0) / 60.0
            limit = designs.star_limits()[(scene, level)][0]
            if fastest <= limit:
                break  # fast enough: the window is missed for another reason
            override = dict(override,
                            stretch=round(override.get("stretch", 1.0) * 0.9 * limit / fastest, 3))
        if best is not None and best[0] == 0:
            break
    if best is None:
        return name, None, tried, {}
    return name, best[1], tried, best[2]


def main():
    parser = argparse.ArgumentParser(prog="tune_levels.py", description=__doc__.split("\n\n")[0],
                                     epilog=__doc__.split("\n\n", 1)[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("levels", nargs="*")
    parser.add_argument("-j", type=int, default=min(6, os.cpu_count() or 1))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    chosen = levelgen.parse_levels(args.levels) if args.levels else [
        (s, l) for s, l in levelgen.all_levels() if s != 0 or l >= 10]
    subprocess.run(["cmake", "--build", build, "--target", "velorak-ride", "velorak_levels"],
                   check=True, stdout=subprocess.DEVNULL)
    tuning = designs.load_tuning()
    jobs = [(build, s, l, tuning.get(designs.file_name(s, l)[:-6], {})) for s, l in chosen]
    status = 0
    found = {}
    with multiprocessing.Pool(args.j) as pool:
        for name, override, tried, result in pool.imap(tune, jobs):
            if override is None:
                print("%s: no plan found after %d tries; the old one stays" % (name, tried))
                status = 1
                continue
            found[name] = override
            print("%s: %d tries, %.2f s, %.2f changes/s, %d attempts: %s" % (
                name, tried, result["seconds"], result.get("changes", 0), result["attempts"],
                json.dumps(override, sort_keys=True)))
            sys.stdout.flush()
    with open(designs.TUNING, encoding="utf-8") as f:
        data = json.load(f)
    data.update(found)
    with open(designs.TUNING + ".tmp", "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, sort_keys=True)
        f.write("\n")
    os.replace(designs.TUNING + ".tmp", designs.TUNING)
    if found:
        subprocess.run([sys.executable, os.path.join(HERE, "levelgen.py"), "generate", "--force"]
                       + sorted(found), check=False)
    # The built resources get the committed files back: the tries were written over them.
    for s, l in chosen:
        name = designs.file_name(s, l)
        shutil.copyfile(os.path.join(levelgen.DEFAULT_DIR, name),
                        os.path.join(build, "Resources", name))
    return status


if __name__ == "__main__":
    sys.exit(main())
