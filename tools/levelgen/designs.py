"""What every level is made of: scenes, tracks, difficulty, features, length.

A level's plan comes from its scene's character, its place on the scene's normal or special
track and a seed; tuning.json beside this file overrides any part of it per level:

    "level012": {"stretch": 1.08, "seed": 3, "difficulty": 0.4,
                 "features": ["bump", "jump", "rocks"], "finish_kind": 5}

"stretch" scales the level's time budget (and so its length: 1.1 makes the ride about 10 %
longer); "features" replaces the drawn list; the others replace the drawn values.

Length: a good run is estimated as 0.57 s + horizontal distance / 586 units/s (full speed on
level ground, measured) + the time cost of each feature. The level is laid with short links
between its features first; the links are then lengthened until the estimate meets the target,
a little under the level's 3-star limit.
"""

import json
import math
import os
import random
import re

import features as F
from track import HIDDEN, Track, TrackError, WORLD_HEIGHT, WORLD_WIDTH

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
STAR_TABLE = os.path.join(ROOT, "Classes", "MXLevelLayer", "MXLevelStarInfoTable.h")
TUNING = os.path.join(HERE, "tuning.json")

LEVEL_AMOUNT = (40, 30, 30, 30)

FLAT_SPEED = 586.0  # units/s, full speed on level ground
RUN_UP = 0.57  # s lost to the start from rest
TARGET_SHARE = 0.9  # of the 3-star limit
LINK_MIN = 110.0  # units of level ground between two features, at least
TOP_MARGIN = 700.0  # units kept free above the highest ground (jumps, camera)
GROUND_FLOOR = 260.0  # units: the ground never goes lower (pits need depth)

SCENES = (
    {
        "name": "meadow",
        "ground": 700,
        "normal": ("bump", "rollers", "climb", "descent", "step", "rocks", "drop", "bump",
                   "rollers"),
        "hard": ("jump", "bridge", "rollers", "rocks"),
        "special": ("special_jump", "bridge", "arch", "halfpipe", "chain", "jump"),
        "difficulty": (0.12, 0.5),
        "special_difficulty": (0.45, 0.75),
    },
    {
        "name": "canyon",
        "ground": 900,
        "normal": ("step", "drop", "rocks", "climb", "descent", "bump", "step", "rocks"),
        "hard": ("jump", "bridge", "drop", "wall"),
        "special": ("special_jump", "bridge", "wall", "deck", "arch", "drop"),
        "difficulty": (0.3, 0.65),
        "special_difficulty": (0.55, 0.85),
    },
    {
        "name": "peaks",
        "ground": 1100,
        "normal": ("climb", "descent", "rollers", "bump", "climb", "descent", "halfpipe"),
        "hard": ("jump", "chain", "halfpipe", "wall"),
        "special": ("wall", "halfpipe", "special_jump", "chain", "arch"),
        "difficulty": (0.4, 0.8),
        "special_difficulty": (0.6, 0.95),
    },
    {
        "name": "night works",
        "ground": 700,
        "normal": ("kerb", "deck", "bridge", "rocks", "step", "drop", "climb", "descent"),
        "hard": ("jump", "deck", "arch", "kerb"),
        "special": ("deck", "arch", "special_jump", "wall", "kerb", "bridge"),
        "difficulty": (0.5, 0.9),
        "special_difficulty": (0.65, 1.0),
    },
)

# Scene 0's first ten levels teach the controls, one new idea each.
TUTORIAL = (
    ("accelerate to the flag", ["descent"], 0.05),
    ("a gentle hill", ["bump"], 0.1),
    ("climbing: lean forward", ["climb", "descent"], 0.1),
    ("rolling hills: stay on the ground", ["rollers"], 0.05),
    ("a ledge to drop off: land on both wheels", ["drop", "drop"], 0.1),
    ("rocks: keep the speed down", ["rocks", "bump"], 0.05),
    ("a rail bridge over a pit", ["bridge"], 0.05),
    ("steps up and down", ["step", "step"], 0.15),
    ("a first jump", ["jump"], 0.1),
    ("a bit of everything, and a narrow finish", ["bump", "rocks", "jump", "step"], 0.15),
)



# x of the ground's left end: just inside the world (the loader wants it above 0).
LEFT_EDGE = 1.0

def is_special(scene, level):
    return level % 2 == 1 and (scene != 0 or level > 9)


def level_title(scene, level):
    if scene == 0 and level <= 9:
        return "%d-%d" % (1, level + 1)
    if scene == 0:
        if level % 2 == 0:
            return "%d-%d" % (1, (level - 10) // 2 + 11)
        return "%d-S%d" % (1, (level - 9) // 2)
    if level % 2 == 0:
        return "%d-%d" % (scene + 1, level // 2 + 1)
    return "%d-S%d" % (scene + 1, (level + 1) // 2)


def file_name(scene, level):
    return "level%d%02d.plist" % (scene, level)


def star_limits():
    """(3-star, 2-star) seconds per (scene, level), read from the game's own table."""
    with open(STAR_TABLE, encoding="utf-8") as f:
        text = f.read()
    body = text[text.index("MXLevelStarInfoTable"):]
    pairs = re.findall(r"\{\s*([0-9.]+)f?\s*,\s*([0-9.]+)f?\s*\}", body)
    limits = {}
    for scene, amount in enumerate(LEVEL_AMOUNT):
        for level in range(amount):
            index = scene * 40 + level  # the table keeps 40 slots per scene
            if index < len(pairs) and float(pairs[index][0]) > 0:
                limits[(scene, level)] = (float(pairs[index][0]), float(pairs[index][1]))
    missing = [(s, l) for s in range(4) for l in range(LEVEL_AMOUNT[s]) if (s, l) not in limits]
    if missing:
        raise SystemExit("levelgen: %s lacks star limits for %d levels" % (STAR_TABLE,
                                                                           len(missing)))
    return limits


def load_tuning():
    if not os.path.exists(TUNING):
        return {}
    with open(TUNING, encoding="utf-8") as f:
        data = json.load(f)
    return {k: v for k, v in data.items() if not k.startswith("_")}


def plan(scene, level, limits, tuning):
    """Everything the level is built from; see the module text."""
    name = file_name(scene, level)[:-6]
    override = tuning.get(name, {})
    seed = override.get("seed", 1000 * (scene + 1) + level)
    rng = random.Random(seed)
    character = SCENES[scene]
    special = is_special(scene, level)
    if scene == 0 and level <= 9:
        lesson, chosen, difficulty = TUTORIAL[level]
        kind = 5 if level == 9 else 0
    else:
        # Place on the scene's normal or special track, 0 … 1.
        first = 10 if scene == 0 else 0
        track = [l for l in range(first, LEVEL_AMOUNT[scene]) if is_special(scene, l) == special]
        place = track.index(level) / max(1, len(track) - 1)
        low, high = character["special_difficulty" if special else "difficulty"]
        difficulty = low + (high - low) * place
        lesson = None
        chosen = None
        kind = 5 if special and rng.random() < 0.6 or (not special and place > 0.6
                                                          and rng.random() < 0.4) else 0
    return {
        "name": name,
        "scene": scene,
        "level": level,
        "title": level_title(scene, level),
        "special": special,
        "seed": seed,
        "difficulty": override.get("difficulty", difficulty),
        "features": override.get("features", chosen),
        "finish_kind": override.get("finish_kind", kind),
        "stretch": override.get("stretch", 1.0),
        "lesson": lesson,
        "limits": limits[(scene, level)],
    }


def _draw_features(p, rng, budget):
    """Features for a level without a fixed list: drawn from the scene's palettes until their
    estimated time fills the level's share of obstacles."""
    character = SCENES[p["scene"]]
    d = p["difficulty"]
    if p["special"]:
        palette, extra = character["special"], character["hard"]
        share = 0.8
    else:
        palette, extra = character["normal"], character["hard"]
        share = 0.45 + 0.4 * d
    names = []
    spent = 0.0
    while spent < share * budget:
        pool = palette if rng.random() > 0.25 + 0.4 * d or p["special"] else extra
        name = rng.choice(pool)
        if names and name == names[-1]:
            name = rng.choice(palette)
        names.append(name)
        # Rough cost with its span, for the count only; the real one comes from the build.
        spent += 1.0 + 0.8 * d
    return names


def _balance(name, y, rng):
    """Keeps the ground inside the world: no climbing near the top, no falling near the
    bottom."""
    if y > WORLD_HEIGHT - TOP_MARGIN - 400 and name in F.RISING:
        return "descent"
    if y < GROUND_FLOOR + 330 and name in F.FALLING:
        return "climb"
    if y < GROUND_FLOOR + 200 and name in ("jump", "special_jump", "halfpipe"):
        return "bump"
    return name


def build(p):
    """Lays the level. Returns (track, estimated seconds, target seconds, feature names)."""
    target = p["limits"][0] * TARGET_SHARE * p["stretch"]
    names = p["features"]
    if names is None:
        names = _draw_features(p, random.Random(p["seed"] * 7 + 1), target)
    names = list(names)
    while True:
        links = [LINK_MIN] * (len(names) + 1)
        track, costs, laid = _lay(p, names, links)
        estimate = _estimate(track, costs)
        spare = (target - estimate) * FLAT_SPEED
        if spare >= 0:
            break
        if not names:
            raise TrackError("%s: even level ground takes longer than %.2f s" % (p["name"],
                                                                                  target))
        names.pop()  # too many features for the time: drop the last one
    # Spread the spare distance over the links, the first and last a little longer.
    weights = [1.3] + [1.0] * (len(names) - 1) + [1.3] if names else [1.0]
    total = sum(weights)
    links = [LINK_MIN + spare * w / total for w in weights]
    track, costs, laid = _lay(p, names, links)
    return track, _estimate(track, costs), target, laid


def _estimate(track, costs):
    distance = track.finish_point[0] - track.start_point[0]
    return RUN_UP + distance / FLAT_SPEED + sum(costs)


def _lay(p, names, links):
    """One pass of laying: start, links and features, finish, run-out."""
    rng = random.Random(p["seed"])
    character = SCENES[p["scene"]]
    # The ground reaches almost to the world's left edge, where the camera stops, so no cliff
    # shows behind the start.
    t = Track(LEFT_EDGE, character["ground"])
    t.comments = {0: "lead-in: ground from the world's left edge"}
    t.flat(48 - LEFT_EDGE)
    t.x = 48.0  # the lead-in's scale is rounded: the rest of the level starts where it always did
    t.comments[len(t.elements)] = "start: a wall that keeps the bike from rolling off the left end"
    t.backstop(260)
    t.flat(48)
    t.start(before=96, after=160)
    costs = []
    laid = []
    for i, name in enumerate(names):
        t.flat(links[i])
        name = _balance(name, t.y, rng)
        t.comments[len(t.elements)] = "%d: %s" % (i + 1, name.replace("_", " "))
        costs.append(F.FEATURES[name](t, rng, p["difficulty"]))
        laid.append(name)
        if t.heading != 0.0:
            t.turn(0, 240)
    t.comments[len(t.elements)] = "level ground to the finish"
    t.flat(links[-1])
    t.finish(p["finish_kind"], before=160, after=120)
    t.comments[len(t.elements)] = "run-out: a bike that overshoots rolls back to the flag"
    t.turn(20, 240)
    t.straight(140)
    t.turn(0, 240)
    t.flat(64)
    t.post(t.x, t.y - 8, 320, HIDDEN)
    left, bottom, right, top = t.bounds()
    if left <= 0 or right >= WORLD_WIDTH or bottom < 0 or top >= WORLD_HEIGHT - 200:
        raise TrackError("%s: the track leaves the world (x %.0f–%.0f, y %.0f–%.0f)"
                         % (p["name"], left, right, bottom, top))
    return t, costs, laid


def describe(p, laid):
    """The level's "tag": what a level maker reads first when opening the file."""
    kind = "special" if p["special"] else "normal"
    text = "%s (%s, %s track): " % (p["title"], SCENES[p["scene"]]["name"], kind)
    if p["lesson"]:
        text += p["lesson"] + "; "
    text += ", ".join(laid) if laid else "level ground"
    text += "; finish kind %d; difficulty %.2f; seed %d" % (p["finish_kind"], p["difficulty"],
                                                           p["seed"])
    return text
