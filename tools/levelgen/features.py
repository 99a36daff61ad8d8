"""The obstacles a level is built from.

Each feature lays its pieces on a Track at difficulty d (0 = gentle, 1 = as hard as the game
gets) and returns its time cost: the seconds it adds to a good run beyond riding the same
horizontal distance on level ground at full speed. The costs were measured by riding each
feature alone with a small input search; they only have to be roughly right, the per-level
"stretch" in tuning.json corrects what is left.
"""

import math

from track import PIECE_LENGTH, RAIL, element


def lerp(a, b, t):
    return a + (b - a) * t


def _clamp(t):
    return max(0.0, min(1.0, t))


# -- ground shapes ---------------------------------------------------------------------------


def bump(t, rng, d):
    """A low hill: up, over a short top, down."""
    a = lerp(6, 18, d) + rng.uniform(-2, 2)
    t.turn(a, 320)
    t.straight(rng.uniform(80, 200))
    t.turn(-a, 420)
    t.straight(rng.uniform(80, 200))
    t.turn(0, 320)
    t.note("hill")
    return 0.1 + 0.2 * d


def rollers(t, rng, d):
    """Rolling sine hills."""
    waves = rng.choice((1, 2, 2, 3))
    amplitude = lerp(20, 90, d) * rng.uniform(0.85, 1.15)
    wavelength = lerp(640, 440, d) * rng.uniform(0.9, 1.1)
    t.sine(waves, wavelength, amplitude)
    t.note("rollers")
    return waves * max(0.25, 0.0213 * amplitude - 0.2)


def climb(t, rng, d, up=True):
    """A slope up (or down) to a new level, with rounded ends."""
    a = lerp(12, 42, d) + rng.uniform(-3, 3)
    rise = lerp(80, 260, d) * rng.uniform(0.8, 1.2)
    length = rise / math.sin(math.radians(a))
    radius = lerp(360, 220, d)
    t.turn(a if up else -a, radius)
    t.straight(length)
    t.turn(0, radius)
    t.note("climb" if up else "descent")
    return max(0.1, 0.04 * (a - 13)) if up else 0.1 + 0.008 * a


def descent(t, rng, d):
    return climb(t, rng, d, up=False)


def step(t, rng, d, up=None):
    """A smooth step: half a sine wave up or down."""
    if up is None:
        up = rng.random() < 0.5
    rise = lerp(40, 130, d) * rng.uniform(0.85, 1.15)
    t.sine(0.5, lerp(520, 360, d), rise / 2 if up else -rise / 2)
    t.note("step")
    return 0.4 + 0.006 * rise


def rocks(t, rng, d):
    """Saw teeth: a rocky stretch."""
    count = 1 + int(rng.random() * (1 + 2 * d))
    width = lerp(48, 34, d)
    height = lerp(6, 15, d)
    t.saw(count, width, height)
    t.note("rocks")
    return count * (0.1 + 0.0025 * (height * 32 / width) ** 2)


def drop(t, rng, d):
    """A ledge to drop off."""
    h = lerp(40, 150, d) * rng.uniform(0.8, 1.2)
    t.flat(rng.uniform(40, 90))
    t.gap(1, -h)
    t.flat(60)
    t.note("drop")
    return 0.1


def kerb(t, rng, d):
    """Low steps up with a steel edge, as on a street."""
    count = 1 + int(d * 2.5)
    for _ in range(count):
        h = lerp(6, 12, d)
        t.post(t.x, t.y - 2, h + 2, RAIL)
        t.lift(h)
        t.flat(rng.uniform(90, 160))
    t.note("kerbs")
    return count * max(0.2, 0.09 * lerp(6, 12, d) - 0.48)


# -- jumps, pits and rails -------------------------------------------------------------------


def jump(t, rng, d, special=False):
    """A kicker, a pit and a landing a little lower down."""
    a = lerp(10, 22, d) + (4 if special else 0)
    t.turn(a, 260)
    t.straight(lerp(90, 180, d))
    if not special:
        # A rounded lip: the bike leaves flatter and lands softer.
        t.turn(a / 3, 120)
    width = lerp(110, 300, d) * rng.uniform(0.9, 1.1) + (60 if special else 0)
    fall = lerp(20, 80, d) * rng.uniform(0.8, 1.2)
    t.gap(width, -fall)
    t.straight(60, -lerp(8, 16, d))
    t.turn(0, 260)
    t.note("jump")
    return 0.25 + 0.4 * d


def special_jump(t, rng, d):
    return jump(t, rng, d, special=True)


def bridge(t, rng, d):
    """A rail across a pit, on posts; harder ones sag."""
    width = lerp(180, 420, d) * rng.uniform(0.9, 1.1)
    sag = 0.0 if d < 0.35 else lerp(0, 70, d) * rng.uniform(0.6, 1.0)
    t.rail_bridge(width, supports=max(1, int(width // 160)), sag=sag)
    t.note("rail bridge")
    return 0.1 + 0.008 * sag


def arch(t, rng, d):
    """A rail arched over a pit: up, over the top, down to the far rim."""
    width = lerp(240, 420, d)
    rise = lerp(40, 110, d)
    radius = (width * width / 4 + rise * rise) / (2 * rise)
    half = math.asin((width / 2) / radius)
    left = (t.x, t.y)
    t.gap(width)
    cx, cy = left[0] + width / 2, left[1] + rise - radius
    # Mirrored arc: the walk runs from the left rim over the crest to the right rim.
    t.arc_piece(cx, cy, radius, math.pi / 2 - half, math.pi / 2 + half, RAIL, mirror=True)
    for fx in (0.3, 0.7):
        px = left[0] + width * fx
        dx = px - cx
        top = cy + math.sqrt(radius * radius - dx * dx) - 6
        t.post(px, 8, top - 8, RAIL)
    t.note("arched bridge")
    return 0.8 + 0.006 * rise


def deck(t, rng, d):
    """Rails up from the ground over a pit, a level deck on posts, and rails back down."""
    a = lerp(14, 26, d)
    left = (t.x, t.y)
    first = len(t.elements)
    t.straight(lerp(140, 220, d), a, RAIL)
    t.straight(lerp(160, 320, d), 0, RAIL)
    top = t.y
    t.straight(lerp(140, 220, d), -a, RAIL)
    t.straight(lerp(40, 80, d), 0, RAIL)
    right = (t.x, t.y)
    # The pit under the whole deck: the rails are the only way across.
    width = right[0] - left[0]
    floor = min(left[1], right[1]) - 48
    t.elements.insert(first, element("00002", left[0] + width / 2, floor,
                                     sx=width / PIECE_LENGTH))
    for fx in (0.35, 0.65):
        px = left[0] + width * fx
        t.post(px, 8, top - 14, RAIL)
    t.note("rail deck")
    return 0.3 + 0.4 * d


def wall(t, rng, d):
    """A steep wall up to a ledge."""
    a = lerp(45, 68, d) + rng.uniform(-3, 3)
    rise = lerp(90, 200, d)
    t.turn(a, lerp(260, 180, d))
    t.straight(rise / math.sin(math.radians(a)))
    t.turn(0, 110)
    t.flat(rng.uniform(80, 160))
    t.note("steep wall")
    return 0.04 * (a - 13)


def halfpipe(t, rng, d):
    """A deep bowl of arcs: steeply down, through the bottom and steeply up again."""
    a = lerp(30, 60, d)
    r = lerp(300, 220, d)
    t.turn(-a, r)
    t.straight(lerp(40, 120, d))
    t.turn(a, r)
    t.straight(lerp(40, 120, d))
    t.turn(0, r)
    t.note("bowl")
    return max(0.2, 1.48 + 0.09 * (a - 45))


def chain(t, rng, d):
    """Arcs back to back: crest, dip, crest, like a roller coaster."""
    n = 2 + int(d * 2)
    a = lerp(14, 30, d)
    for _ in range(n):
        t.turn(a, 240)
        t.turn(-a, 240)
    t.turn(0, 240)
    t.note("arc chain")
    return n * max(0.1, 0.02 * a - 0.15)


FEATURES = {
    "bump": bump,
    "rollers": rollers,
    "climb": climb,
    "descent": descent,
    "step": step,
    "rocks": rocks,
    "drop": drop,
    "kerb": kerb,
    "jump": jump,
    "special_jump": special_jump,
    "bridge": bridge,
    "arch": arch,
    "deck": deck,
    "wall": wall,
    "halfpipe": halfpipe,
    "chain": chain,
}

# Features that leave the ground higher or lower: the planner balances them to keep the level
# inside the world's height.
RISING = {"climb", "wall"}
FALLING = {"descent", "drop"}
