"""Track builder: lays terrain pieces end to end, in riding order, as level-file elements.

A Track keeps a cursor (the end of the ground laid so far, in level units, y up) and the
heading of the ground there. Every method appends the elements of one piece and moves the
cursor to where the game will put the piece's end, computed from the rounded numbers that are
written to the file, so the next piece starts exactly where this one stops.

Element codes: "00SSL" terrain (SS = shape 00 straight, 01 arc, 02 saw, 03 sine, 04 vertical;
L = line digit: 0 rail, 1 ground with side walls, 2 invisible collider or, for straight
pieces, a pit trigger), "01000" start, "020KK" finish of finish kind KK.
"""

import math

# Line digits.
RAIL = 0
GROUND = 1
HIDDEN = 2

# Sizes of the pieces in their own frame (level units).
PIECE_LENGTH = 128.0  # straight and vertical pieces
ARC_RADIUS = 64.0  # arc radius, sine scale
SAW_TOOTH = 32.0  # width of one saw tooth; five teeth, half as high as wide
SAW_TEETH = 5

# Where the camera may look, in level units: every piece stays inside.
WORLD_WIDTH = 20480.0
WORLD_HEIGHT = 4096.0

DIGITS = 4  # decimals written for every number


def _r(value):
    """Rounds a number the way it is written to the file (no negative zero)."""
    value = round(value, DIGITS)
    return 0.0 if value == 0 else value


def transform(element, x, y):
    """Maps a point of an element's own frame to level coordinates, as the game does."""
    theta = math.radians(element["angle"])
    sx, sy = element["sx"], element["sy"]
    return (
        element["px"] + sx * x * math.cos(theta) + sy * y * math.sin(theta),
        element["py"] - sx * x * math.sin(theta) + sy * y * math.cos(theta),
    )


def element(code, px, py, angle=0.0, sx=1.0, sy=1.0, arc_start=0.0, arc_end=0.0):
    """One element with all eight keys, its numbers rounded as they are written."""
    return {
        "id": code,
        "px": _r(px),
        "py": _r(py),
        "angle": _r(angle),
        "sx": _r(sx),
        "sy": _r(sy),
        "arc_start": _r(arc_start),
        "arc_end": _r(arc_end),
    }


def piece_points(e):
    """Points of a terrain element's segments (their ends, in order), as the loader walks them."""
    shape = int(e["id"][2:4])
    if shape == 0:
        return [transform(e, -PIECE_LENGTH / 2, 0), transform(e, PIECE_LENGTH / 2, 0)]
    if shape == 4:
        return [transform(e, 0, -PIECE_LENGTH / 2), transform(e, 0, PIECE_LENGTH / 2)]
    if shape == 2:
        pts = []
        for i in range(SAW_TEETH):
            t = -2.5 + i
            if i == 0:
                pts.append(transform(e, t * SAW_TOOTH, 0))
            pts.append(transform(e, (t + 0.5) * SAW_TOOTH, SAW_TOOTH / 2))
            pts.append(transform(e, (t + 1) * SAW_TOOTH, 0))
        return pts
    # Arc and sine walks: steps of pi/30, the last one cut at arc_end.
    def local(a):
        if shape == 1:
            return (ARC_RADIUS * math.cos(a), ARC_RADIUS * math.sin(a))
        return (ARC_RADIUS * a, ARC_RADIUS * math.sin(a))

    a = e["arc_start"]
    pts = [transform(e, *local(a))]
    while a < e["arc_end"]:
        a += math.pi / 30
        pts.append(transform(e, *local(min(a, e["arc_end"]))))
    return pts


class TrackError(Exception):
    """A piece that cannot be laid where it was asked for."""


class Track:
    """Ground laid from left to right; see the module text."""

    def __init__(self, x, y):
        self.elements = []
        self.x, self.y = float(x), float(y)
        self.heading = 0.0  # radians, counter-clockwise from +x
        self.start_point = None
        self.finish_point = None
        self.notes = []  # what was laid, for the level's tag

    # -- bookkeeping -------------------------------------------------------------------------

    def _add(self, e):
        self.elements.append(e)
        return e

    def _end_at(self, point, heading=None):
        self.x, self.y = point
        if heading is not None:
            self.heading = heading

    def note(self, text):
        if text not in self.notes:
            self.notes.append(text)

    # -- straight ground and rails -----------------------------------------------------------

    def straight(self, length, degrees=None, line=GROUND):
        """A straight piece of `length` units at `degrees` (rising is positive; default: on
        along the current heading)."""
        if length <= 0:
            raise TrackError("a straight piece needs a length above 0")
        heading = self.heading if degrees is None else math.radians(degrees)
        if degrees is not None and degrees == 0:
            heading = 0.0
        cx = self.x + math.cos(heading) * length / 2
        cy = self.y + math.sin(heading) * length / 2
        e = self._add(
            element("0000" + str(line), cx, cy, angle=-math.degrees(heading),
                    sx=length / PIECE_LENGTH)
        )
        # Flat pieces must stay exactly flat: the start and finish searches want start.y ==
        # end.y, so the cursor takes the piece's own y rather than a rounded sine.
        end = piece_points(e)[1]
        if e["angle"] == 0:
            end = (end[0], e["py"])
        self._end_at(end, math.radians(-e["angle"]))
        return e

    def flat(self, length, line=GROUND):
        """Level ground; the only kind the start and the finish flag can stand on."""
        return self.straight(length, 0, line)

    # -- curves ------------------------------------------------------------------------------

    def turn(self, degrees, radius, line=GROUND):
        """Bends the ground from the current heading to `degrees` along an arc of `radius`
        units, tangent at both ends (up-turns are valleys, down-turns crests)."""
        target = math.radians(degrees)
        if abs(target - self.heading) < 1e-9:
            return None
        k = radius / ARC_RADIUS
        if target > self.heading:
            # Centre above the ground: walk counter-clockwise.
            phi0 = self.heading - math.pi / 2
            phi1 = target - math.pi / 2
            cx = self.x - radius * math.cos(phi0)
            cy = self.y - radius * math.sin(phi0)
            e = element("0001" + str(line), cx, cy, sx=k, sy=k, arc_start=phi0, arc_end=phi1)
        else:
            # Centre below: mirrored in x, so the walk's rising parameter runs clockwise.
            phi0 = self.heading + math.pi / 2
            phi1 = target + math.pi / 2
            cx = self.x - radius * math.cos(phi0)
            cy = self.y - radius * math.sin(phi0)
            e = element("0001" + str(line), cx, cy, sx=-k, sy=k, arc_start=math.pi - phi0,
                        arc_end=math.pi - phi1)
        self._add(e)
        self._end_at(piece_points(e)[-1], target)
        if abs(target) < 1e-9:
            self.heading = 0.0
        return e

    def arc_piece(self, cx, cy, radius, a0, a1, line=GROUND, mirror=False):
        """A free arc (not chained): centre, radius and parameter range; for rails and
        colliders placed beside the ground."""
        k = radius / ARC_RADIUS
        return self._add(element("0001" + str(line), cx, cy, sx=-k if mirror else k, sy=k,
                                 arc_start=a0, arc_end=a1))

    def sine(self, waves, wavelength, amplitude, line=GROUND):
        """Rolling hills: `waves` full sine waves from trough to trough, flat at both ends.
        A half wave (waves = 0.5) is a smooth step up; a negative amplitude steps down."""
        if self.heading != 0.0:
            raise TrackError("sine hills start on level ground")
        sx = wavelength / (2 * math.pi * ARC_RADIUS)
        sy = amplitude / ARC_RADIUS
        a0 = _r(-math.pi / 2)
        a1 = _r(a0 + 2 * math.pi * waves)
        e = element("0003" + str(line), 0, 0, sx=sx, sy=sy, arc_start=a0, arc_end=a1)
        e["px"] = _r(self.x - e["sx"] * ARC_RADIUS * e["arc_start"])
        e["py"] = _r(self.y - e["sy"] * ARC_RADIUS * math.sin(e["arc_start"]))
        self._add(e)
        end = piece_points(e)[-1]
        self._end_at(end, 0.0)
        return e

    def saw(self, count, width=SAW_TOOTH, height=SAW_TOOTH / 2, line=GROUND):
        """`count` saw pieces of five teeth each, `width` wide and `height` high per tooth."""
        if self.heading != 0.0:
            raise TrackError("saw teeth start on level ground")
        sx = width / SAW_TOOTH
        sy = height / (SAW_TOOTH / 2)
        for _ in range(count):
            e = element("0002" + str(line), self.x + sx * SAW_TOOTH * 2.5, self.y, sx=sx, sy=sy)
            self._add(e)
            end = piece_points(e)[-1]
            self._end_at((end[0], e["py"]), 0.0)

    # -- gaps --------------------------------------------------------------------------------

    def gap(self, width, rise=0.0, trigger_depth=48.0):
        """Leaves a hole `width` units wide; the ground goes on `rise` units higher (negative:
        lower). A pit trigger spans the hole a little below the lower rim, so a bike that drops
        in is given up once it sinks out of view."""
        left = (self.x, self.y)
        right = (self.x + width, self.y + rise)
        floor = min(left[1], right[1]) - trigger_depth
        if floor <= 8:
            raise TrackError("a pit needs ground well above the bottom of the world")
        self._add(element("00002", (left[0] + right[0]) / 2, floor, sx=width / PIECE_LENGTH))
        self._end_at(right, 0.0)
        return left, right

    def lift(self, dy):
        """A sharp step: the ground goes on `dy` units higher or lower. The next ground
        piece's side wall is the step's face."""
        if self.heading != 0.0:
            raise TrackError("a step leaves level ground")
        self.y = _r(self.y + dy)

    def rail_bridge(self, width, supports=0, sag=0.0):
        """A pit spanned by a rail from rim to rim (optionally sagging into an arc), with
        vertical rail posts under it."""
        left = (self.x, self.y)
        self.gap(width)
        if sag > 0:
            # Circular sag through both rims: chord `width`, depth `sag`.
            radius = (width * width / 4 + sag * sag) / (2 * sag)
            half = math.asin((width / 2) / radius)
            cx, cy = left[0] + width / 2, left[1] - sag + radius
            self.arc_piece(cx, cy, radius, -math.pi / 2 - half, -math.pi / 2 + half, RAIL)
        else:
            self._add(element("00000", left[0] + width / 2, left[1], sx=width / PIECE_LENGTH))
        for i in range(supports):
            px = left[0] + width * (i + 1) / (supports + 1)
            top = left[1] - 6
            if sag > 0:
                dx = px - (left[0] + width / 2)
                top = cy - math.sqrt(radius * radius - dx * dx) - 6
            # Posts stand on the bottom of the pit.
            self._add(element("00040", px, (top + 8) / 2, sy=(top - 8) / PIECE_LENGTH))

    # -- walls and markers -------------------------------------------------------------------

    def post(self, x, bottom, height, line=RAIL):
        """A vertical piece from `bottom` up `height` units at `x`."""
        return self._add(element("0004" + str(line), x, bottom + height / 2,
                                 sy=height / PIECE_LENGTH))

    def backstop(self, height=224.0):
        """Invisible wall rising from the ground at the cursor: keeps the bike on the level."""
        return self.post(self.x, self.y - 8, height, HIDDEN)

    def start(self, before=96.0, after=160.0):
        """Level ground `before` + `after` units long with the start on it (the start and
        finish searches want level ground strictly on both sides of the point)."""
        if self.heading != 0.0:
            raise TrackError("the start stands on level ground")
        x = self.x + before
        piece = self.flat(before + after)
        self.start_point = (_r(x), piece["py"])
        return self._add(element("01000", x, piece["py"]))

    def finish(self, kind=0, before=128.0, after=96.0):
        """Level ground with the finish flag `before` units along it."""
        if self.heading != 0.0:
            raise TrackError("the finish stands on level ground")
        x = self.x + before
        piece = self.flat(before + after)
        self.finish_point = (_r(x), piece["py"])
        return self._add(element("020%02d" % kind, x, piece["py"]))

    # -- checks ------------------------------------------------------------------------------

    def bounds(self):
        """Smallest and largest x and y of every segment end."""
        xs, ys = [], []
        for e in self.elements:
            if e["id"].startswith("00"):
                for p in piece_points(e):
                    xs.append(p[0])
                    ys.append(p[1])
        return min(xs), min(ys), max(xs), max(ys)
