"""Ride pictures: bikes, riders, their portraits, the shield, the flag, the scenes' terrain and
backgrounds, and the explosion, upload and spinner frames.

Bike parts are drawn in bike coordinates (one unit = one screen point, y up, origin at the chassis
body) and then cut to each sprite's own canvas, so every part lines up with the physics bodies the
sprites follow.
"""

import math

from artkit import (INK, WHITE, Rand, circle, doc, ellipse, group, line, lin_grad, path, poly,
                    rad_grad, rect, star_points, uid, wrap_copies)

# id: (body colour, dark body colour, accent, rim, decal)
BIKES = {
    1: ("#e8412f", "#9c1f16", "#ffffff", "#d9dde6", "stripe"),
    2: ("#8b3fd6", "#4e1d86", "#59f2ff", "#ffd24a", "bolt"),
    3: ("#3f6f9e", "#203c5a", "#c9d6e3", "#9aa7b5", "armor"),
    4: ("#ff9a1f", "#b85a00", "#1f1f1f", "#2b2b2b", "tiger"),
    5: ("#f4f1e6", "#a79d80", "#d8a21c", "#d8a21c", "wing"),
    6: ("#d8261b", "#7a0f08", "#ffcf2e", "#ffcf2e", "flame"),
    7: ("#c4ccd6", "#6f7a88", "#3a4350", "#eef2f6", "stripe"),
    8: ("#e8631c", "#8c3306", "#ffffff", "#ffffff", "fox"),
}

# id: (helmet, visor, suit, suit dark, skin, extra)
RIDERS = {
    1: ("#e8412f", "#2a3550", "#2f6fd6", "#1b3f82", "#f2c39b", "jack"),
    2: ("#6b7f3a", "#1d2a12", "#6a4a8c", "#3b2756", "#9bd47a", "zombie"),
    3: ("#20222b", "#c7232b", "#2b2d38", "#121318", "#f0c8a0", "ninja"),
    4: ("#ff6fb0", "#3a2040", "#ff9ccc", "#c24b86", "#f6d2b6", "girl"),
    5: ("#ffd23a", "#2b2b2b", "#ffbf1f", "#c98a12", "#c98e63", "star"),
    6: ("#f4f6fa", "#1f2b4a", "#23407a", "#13254a", "#f0c39c", "police"),
}

RIDE_LABELS = {1: "jack", 2: "zombie", 3: "ninja", 4: "girl", 5: "star", 6: "police"}


def bike_space(content, left, top, scale=1.0):
    """Maps bike coordinates (y up) onto a canvas whose top-left corner is (left, top)."""
    return group(content, "scale(%g,%g) translate(%g,%g) scale(1,-1)" % (scale, scale, -left, top))


# ---------------------------------------------------------------- bike parts (bike coordinates)

def wheel_shape(bike_id):
    body, dark, accent, rim, _ = BIKES[bike_id]
    s = circle(0, 0, 10.2, "#23252d", INK, 1.2)
    # Knobbly tread.
    for i in range(16):
        a = math.radians(i * 22.5)
        s += circle(10.0 * math.cos(a), 10.0 * math.sin(a), 1.1, "#23252d")
    s += circle(0, 0, 7.4, "#3a3d48")
    s += circle(0, 0, 6.6, "none", rim, 1.6)
    spokes = 5 if bike_id in (2, 6, 8) else 8
    for i in range(spokes):
        a = math.radians(i * 360.0 / spokes + 10)
        width = 1.6 if spokes == 5 else 0.8
        s += line(0, 0, 6.2 * math.cos(a), 6.2 * math.sin(a), rim, width)
    s += circle(0, 0, 2.2, body, INK, 0.8)
    s += circle(0, 0, 0.8, WHITE)
    return s


def back_fork_shape(bike_id):
    body, dark, accent, rim, _ = BIKES[bike_id]
    s = path("M0,0 L-14,-2.5", "none", INK, 4.6)
    s += path("M0,0 L-14,-2.5", "none", dark, 3.0)
    s += path("M-1,1.2 L-13,-1.2", "none", "#8c93a3", 0.6)
    s += circle(0, 0, 2.0, "#9aa1b0", INK, 0.8)
    s += circle(-14, -2.5, 1.6, "#9aa1b0", INK, 0.6)
    return s


def front_fork_shape(bike_id, with_fender=True):
    body, dark, accent, rim, _ = BIKES[bike_id]
    s = ""
    if with_fender:
        s += path("M-9,9.5 Q0,15.5 9,8", "none", INK, 3.6)
        s += path("M-9,9.5 Q0,15.5 9,8", "none", body, 2.2)
    s += path("M0,0 L-12,21", "none", INK, 4.2)
    s += path("M0,0 L-6.5,11.4", "none", "#3a3d48", 2.6)
    s += path("M-6.5,11.4 L-12,21", "none", "#dfe4ec", 2.6)
    s += path("M-12,21 L-14.5,22 L-17,21.5", "none", INK, 2.6)
    s += circle(-17, 21.5, 1.3, "#23252d")
    s += circle(0, 0, 1.6, "#9aa1b0", INK, 0.6)
    return s


def chassis_shape(bike_id):
    body, dark, accent, rim, decal = BIKES[bike_id]
    s = ""
    # Exhaust under everything else.
    s += path("M-1,0 Q-6,-4 -14,1 L-22,4", "none", INK, 3.4)
    s += path("M-1,0 Q-6,-4 -14,1 L-22,4", "none", "#b8bfcc", 2.0)
    s += poly([(-25, 3.5), (-18, 6.5), (-17.5, 3), (-24, 1)], "#8c93a3", INK, 0.8)
    # Frame tubes.
    s += path("M10,14 L1,-1 L-8,-1 L-16,13", "none", INK, 3.2)
    s += path("M10,14 L1,-1 L-8,-1 L-16,13", "none", "#4a4f5e", 1.8)
    # Engine block.
    s += rect(-10, -3, 13, 10, "#5b606e", 2.5, INK, 1)
    for i in range(4):
        s += line(-8.5 + i * 3, -1.5, -8.5 + i * 3, 5.5, "#8c93a3", 0.8)
    s += circle(-4, -1.5, 2.4, "#9aa1b0", INK, 0.8)
    # Rear fender / tail and side panel.
    s += path("M-26,12.5 Q-22,17 -12,15 L-10,10 Q-18,10 -26,12.5 Z", body, INK, 1)
    s += poly([(-12, 14.5), (-3, 14), (-5, 6), (-12, 8)], dark, INK, 1)
    # Fuel tank.
    s += path("M-5,13.5 Q0,19.5 9,16 L10,13 Q3,9.5 -4,10 Z", body, INK, 1)
    s += path("M-3,15 Q1,17.8 6.5,15.8", "none", WHITE, 1.1, opacity=0.55)
    # Seat.
    s += path("M-21,15.6 Q-14,18.5 -4,16.4 L-4,14.6 Q-13,16 -21,14 Z", "#23252d", INK, 0.8)
    # Front fairing / number plate.
    s += path("M9,12.5 L14.5,18 L12.5,21 L8,16 Z", body, INK, 1)
    if decal == "stripe":
        s += path("M-24,13.5 Q-18,15.8 -11,14.4", "none", accent, 1.2)
        s += path("M-4,12 L8,13.8", "none", accent, 1.4)
    elif decal == "bolt":
        s += poly([(0, 15.5), (3, 12.5), (1.5, 12.5), (4.5, 10), (0.5, 13), (2, 13)], accent,
                  INK, 0.4)
        s += path("M-24,13.5 Q-18,15.8 -11,14.4", "none", accent, 1.0)
    elif decal == "armor":
        s += rect(-11, 8, 7, 5.5, accent, 1, INK, 0.8)
        for bx in (-10, -6):
            s += circle(bx, 9.2, 0.6, INK)
            s += circle(bx, 12.3, 0.6, INK)
        s += rect(-9.5, -4.5, 11, 2.4, accent, 1, INK, 0.6)
    elif decal == "tiger":
        for x0 in (-2, 2, 6):
            s += path("M%g,17 L%g,12" % (x0, x0 + 1.5), "none", accent, 1.3)
        for x0 in (-24, -20, -16):
            s += path("M%g,15.5 L%g,12" % (x0, x0 + 1.8), "none", accent, 1.2)
    elif decal == "wing":
        s += path("M-3,13 Q2,17 8,14.8 Q3,14.6 1,12.5 Q-1,14 -3,13 Z", accent, INK, 0.4)
        s += path("M-24,13.5 Q-18,15.8 -11,14.4", "none", accent, 1.0)
    elif decal == "flame":
        s += path("M-4,11 Q0,15 2,12 Q4,16 6,13 Q8,15.5 9.5,13.5 L9,12.5 Q3,10 -4,11 Z", accent,
                  None)
        s += path("M-25,12.8 Q-21,16 -18,13.5 Q-15,16 -12,13.8", "none", accent, 1.2)
    elif decal == "fox":
        s += path("M-26,12.5 Q-24,14.5 -21,14.2 L-23,11.8 Z", accent, None)
        s += path("M-2,14 L3,16.6 L7,14.2", "none", accent, 1.2)
    # Headlight.
    s += circle(13.5, 17.5, 1.5, "#fff3b0", INK, 0.6)
    return s


def rider_shape(role_id):
    helmet, visor, suit, suit_dark, skin, extra = RIDERS[role_id]
    s = ""
    # Far leg (darker), then torso, near leg, arms, head.
    s += path("M-12,16 L0,18 L-4,5", "none", INK, 5.2)
    s += path("M-12,16 L0,18 L-4,5", "none", suit_dark, 3.6)
    s += path("M-14,14.5 L-5,32", "none", INK, 8.4)
    s += path("M-14,14.5 L-5,32", "none", suit, 6.6)
    if extra == "star":
        s += path("M-12.5,18 L-6.5,29", "none", WHITE, 1.3)
    if extra == "police":
        s += poly(star_points(-7, 26, 2.2, 1.0), "#ffd23a", INK, 0.4)
    if extra == "zombie":
        s += path("M-11,20 L-9,22 L-11,24", "none", suit_dark, 1.0)
    s += path("M-12,15 L1,17.5 L-2.5,4.5", "none", INK, 5.8)
    s += path("M-12,15 L1,17.5 L-2.5,4.5", "none", suit, 4.2)
    s += path("M-4.5,4 L0.5,4.2", "none", INK, 3.2)  # boot
    s += path("M-5,31 L1,24.5 L6,19", "none", INK, 4.4)
    s += path("M-5,31 L1,24.5 L6,19", "none", suit_dark if extra != "zombie" else skin, 2.8)
    s += circle(6, 19, 1.8, "#23252d" if extra != "zombie" else skin, INK, 0.6)
    # Head.
    if extra == "zombie":
        s += circle(-2.5, 37, 5.6, skin, INK, 1)
        s += path("M-7,40 Q-3,44 2,40", "none", "#3d5a20", 2.2)
        s += circle(0.2, 37.6, 1.1, "#ffef5a")
        s += path("M-1,34 L2.5,34.6", "none", INK, 0.8)
    else:
        s += circle(-2.5, 37, 6.2, helmet, INK, 1)
        s += path("M-1,38.5 Q3.8,39 3.6,35 L-0.5,34.5 Z", visor, INK, 0.6)
        s += path("M-7,41 Q-3,43.5 1,41.8", "none", WHITE, 1.0, opacity=0.5)
        if extra == "ninja":
            s += path("M-8,38 L-13,40.5 M-8,37 L-12.5,36.8", "none", visor, 1.4)
        if extra == "girl":
            s += path("M-8,35 Q-13,33 -14,27 Q-11,31 -7.5,32.5 Z", "#7a3b1c", INK, 0.6)
        if extra == "jack":
            s += path("M-6.5,42 L-3,43.2", "none", WHITE, 1.2)
        if extra == "police":
            s += rect(-6.5, 40.8, 5, 1.6, "#23407a", 0.5)
        if extra == "star":
            s += poly(star_points(-4.2, 39.2, 2.0, 0.9), WHITE, None)
    return s


def wheel_picture(bike_id):
    return doc(24, 24, group(wheel_shape(bike_id), "translate(12,12) scale(1,-1)"))


def back_fork_picture(bike_id):
    return doc(32, 16, group(back_fork_shape(bike_id), "translate(16,8) scale(1,-1)"))


def front_fork_picture(bike_id):
    return doc(48, 56, group(front_fork_shape(bike_id), "translate(24,28) scale(1,-1)"))


def chassis_picture(bike_id):
    # Canvas centred on the sprite's place in the bike, (-2, 10).
    return doc(52, 32, bike_space(chassis_shape(bike_id), -28, 26))


def rider_picture(role_id):
    # Canvas centred on the sprite's place in the bike, (-8, 21).
    return doc(44, 52, bike_space(rider_shape(role_id), -30, 47))


def whole_bike(bike_id):
    """The assembled bike at rest, in bike coordinates (no rider)."""
    s = group(wheel_shape(bike_id), "translate(-21.5,-4)")
    s += group(wheel_shape(bike_id), "translate(21.5,-4)")
    s += group(front_fork_shape(bike_id), "translate(21.5,-4)")
    s += chassis_shape(bike_id)
    s += group(back_fork_shape(bike_id), "translate(-7.5,-1.5)")
    return s


def shop_picture(bike_id):
    gid = uid("sh")
    defs = rad_grad(gid, "#000000", "#000000", 0.5, 0.5, 0.5, 0.35, 0.0)
    body = ellipse(50, 58, 44, 5, "url(#%s)" % gid)
    body += bike_space(whole_bike(bike_id), -33.5, 27, 1.48)
    return doc(100, 64, body, defs)


def cover_picture():
    gid = uid("cv")
    defs = rad_grad(gid, "#bff4ff", "#38b6ff", 0.45, 0.4, 0.6, 0.15, 0.55)
    body = ellipse(44, 40, 41, 37, "url(#%s)" % gid, "#e8fbff", 2.5)
    body += ellipse(44, 40, 37, 33, "none", "#7fdcff", 1.2, opacity=0.8)
    body += path("M18,26 Q26,10 44,8", "none", WHITE, 4, opacity=0.8)
    body += circle(66, 18, 3, WHITE, opacity=0.8)
    return doc(88, 80, body, defs)


# ---------------------------------------------------------------- rider portraits

def helmet_head(cx, cy, r, role_id, front=True):
    helmet, visor, suit, suit_dark, skin, extra = RIDERS[role_id]
    s = ""
    if extra == "girl":
        s += path("M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z"
                  % (cx + r * 0.6, cy, cx + r * 1.5, cy + r * 0.6, cx + r * 1.1, cy + r * 1.6,
                     cx + r * 0.9, cy + r * 0.8, cx + r * 0.3, cy + r * 0.5),
                  "#7a3b1c", INK, 2)
    if extra == "zombie":
        s += circle(cx, cy, r * 0.92, skin, INK, 3)
        s += path("M%g,%g Q%g,%g %g,%g" % (cx - r * 0.9, cy - r * 0.2, cx, cy - r * 1.3,
                                          cx + r * 0.9, cy - r * 0.2), "#3d5a20", INK, 2.5)
        s += circle(cx - r * 0.35, cy + r * 0.05, r * 0.18, "#ffef5a", INK, 1.5)
        s += circle(cx + r * 0.35, cy + r * 0.1, r * 0.12, "#ffef5a", INK, 1.5)
        s += path("M%g,%g L%g,%g L%g,%g L%g,%g L%g,%g"
                  % (cx - r * 0.4, cy + r * 0.5, cx - r * 0.2, cy + r * 0.42, cx, cy + r * 0.52,
                     cx + r * 0.2, cy + r * 0.42, cx + r * 0.4, cy + r * 0.5), "none", INK, 2)
        s += path("M%g,%g L%g,%g" % (cx + r * 0.5, cy - r * 0.5, cx + r * 0.7, cy - r * 0.2),
                  "none", "#8a2b2b", 2)
        return s
    s += circle(cx, cy, r, helmet, INK, 3)
    # Face opening with the visor up.
    s += path("M%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z"
              % (cx - r * 0.62, cy - r * 0.05, cx, cy - r * 0.32, cx + r * 0.62, cy - r * 0.05,
                 cx + r * 0.55, cy + r * 0.62, cx, cy + r * 0.85, cx - r * 0.55, cy + r * 0.62),
              skin, INK, 2)
    if extra == "ninja":
        s += rect(cx - r * 0.62, cy + r * 0.28, r * 1.24, r * 0.6, helmet, 3, INK, 1.5)
        s += rect(cx - r * 1.0, cy - r * 0.42, r * 2.0, r * 0.22, visor, 2)
        s += path("M%g,%g L%g,%g M%g,%g L%g,%g"
                  % (cx + r * 0.95, cy - r * 0.3, cx + r * 1.5, cy - r * 0.05, cx + r * 0.95,
                     cy - r * 0.3, cx + r * 1.4, cy - r * 0.55), "none", visor, 3)
    s += circle(cx - r * 0.25, cy + r * 0.18, r * 0.08, INK)
    s += circle(cx + r * 0.25, cy + r * 0.18, r * 0.08, INK)
    if extra != "ninja":
        s += path("M%g,%g Q%g,%g %g,%g" % (cx - r * 0.2, cy + r * 0.5, cx, cy + r * 0.62,
                                          cx + r * 0.2, cy + r * 0.5), "none", INK, 1.6)
    # Visor pushed up.
    s += path("M%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z"
              % (cx - r * 0.8, cy - r * 0.2, cx, cy - r * 0.75, cx + r * 0.8, cy - r * 0.2,
                 cx + r * 0.7, cy - r * 0.5, cx, cy - r * 0.95, cx - r * 0.7, cy - r * 0.5),
              visor, INK, 2)
    s += path("M%g,%g Q%g,%g %g,%g" % (cx - r * 0.6, cy - r * 0.78, cx - r * 0.2, cy - r * 1.02,
                                      cx + r * 0.2, cy - r * 0.98), "none", WHITE, 2.5,
              opacity=0.6)
    if extra == "police":
        s += poly(star_points(cx, cy - r * 0.68, r * 0.16, r * 0.07), "#ffd23a", INK, 0.8)
    if extra == "star":
        s += poly(star_points(cx + r * 0.7, cy - r * 0.55, r * 0.2, r * 0.09), WHITE, INK, 0.8)
    if extra == "jack":
        s += path("M%g,%g L%g,%g" % (cx - r * 0.95, cy + r * 0.1, cx - r * 0.7, cy - r * 0.7),
                  "none", WHITE, 3)
    return s


def avatar_picture(role_id):
    helmet, visor, suit, suit_dark, skin, extra = RIDERS[role_id]
    gid = uid("av")
    defs = lin_grad(gid, "#8fd6ff", "#3a7bd5")
    body = circle(32, 32, 30, "url(#%s)" % gid, INK, 2.5)
    body += path("M10,58 Q12,42 32,42 Q52,42 54,58 Q44,63 32,63 Q20,63 10,58 Z", suit, INK, 2.5)
    body += path("M26,43 L32,52 L38,43", "none", suit_dark, 2.5)
    body += helmet_head(32, 27, 16, role_id)
    body += circle(32, 32, 30, "none", WHITE, 1.5, opacity=0.6)
    return doc(64, 64, body, defs)


def character_picture(role_id):
    helmet, visor, suit, suit_dark, skin, extra = RIDERS[role_id]
    body = ellipse(68, 168, 40, 6, INK, opacity=0.3)
    # Legs and boots.
    body += path("M56,104 L52,156", "none", INK, 17)
    body += path("M80,104 L84,156", "none", INK, 17)
    body += path("M56,104 L52,156", "none", suit_dark, 13)
    body += path("M80,104 L84,156", "none", suit_dark, 13)
    body += rect(40, 152, 22, 12, "#23252d", 4, INK, 2.5)
    body += rect(74, 152, 22, 12, "#23252d", 4, INK, 2.5)
    # Torso.
    body += path("M44,62 Q68,52 92,62 L88,110 Q68,116 48,110 Z", suit, INK, 3)
    body += path("M68,60 L68,110", "none", suit_dark, 3)
    if extra == "star":
        body += poly(star_points(68, 84, 12, 5), WHITE, INK, 1.5)
    elif extra == "police":
        body += poly(star_points(78, 74, 6, 2.6), "#ffd23a", INK, 1.2)
        body += rect(46, 102, 44, 6, "#111a30", 2)
    elif extra == "zombie":
        body += path("M50,96 L56,102 L50,108", "none", suit_dark, 3)
        body += path("M80,70 L86,78", "none", suit_dark, 3)
    elif extra == "ninja":
        body += path("M46,66 L90,104", "none", visor, 5)
    elif extra == "girl":
        body += path("M48,100 Q68,108 88,100", "none", WHITE, 3)
    elif extra == "jack":
        body += path("M46,80 L90,80", "none", WHITE, 4)
    # Arms.
    arm = skin if extra == "zombie" else suit_dark
    body += path("M46,66 L34,100 L40,112", "none", INK, 13)
    body += path("M90,66 L102,100 L96,112", "none", INK, 13)
    body += path("M46,66 L34,100 L40,112", "none", arm, 9)
    body += path("M90,66 L102,100 L96,112", "none", arm, 9)
    glove = skin if extra == "zombie" else "#23252d"
    body += circle(40, 114, 6.5, glove, INK, 2.5)
    body += circle(96, 114, 6.5, glove, INK, 2.5)
    body += helmet_head(68, 36, 25, role_id)
    return doc(136, 176, body)


# ---------------------------------------------------------------- scenes

SCENES = {
    # ground base, ground spots, road top, road band, rail colours, sky top, sky bottom,
    # far hills, near hills, accent
    0: dict(ground="#8a5a32", spot="#a8743f", stone="#6b4426", grass="#58c23a", grass_dark="#2f8a26",
            rail="#b07a3f", rail_dark="#6d4520", sky1="#5fb8ff", sky2="#d8f1ff", far="#7fb3d9",
            far2="#9cc6e6", near="#5dae3f", near2="#3f8f2e", accent="#ffffff", name="meadow"),
    1: dict(ground="#c7783a", spot="#dc9552", stone="#9c5424", grass="#f2c46d", grass_dark="#c98a3c",
            rail="#8d949f", rail_dark="#4d535e", sky1="#ff9f5a", sky2="#ffe7b8", far="#d9865a",
            far2="#e9a577", near="#c2652f", near2="#9c4c22", accent="#fff1c9", name="canyon"),
    2: dict(ground="#6e7f99", spot="#8394ad", stone="#556276", grass="#f4f9ff", grass_dark="#bcd3ec",
            rail="#9fd6ec", rail_dark="#4f8fb0", sky1="#7aa9e6", sky2="#e6f2ff", far="#aac3e2",
            far2="#c7d9ef", near="#eaf3ff", near2="#bcd0ea", accent="#ffffff", name="snow"),
    3: dict(ground="#3d2f4f", spot="#4b3b61", stone="#2a2038", grass="#ff7a3a", grass_dark="#b83a1e",
            rail="#7b7f8c", rail_dark="#3d404a", sky1="#150f33", sky2="#5a2a6a", far="#3b2a62",
            far2="#4b3676", near="#2a1f45", near2="#1c1533", accent="#ffd45a", name="night"),
}


def ground_picture(scene):
    c = SCENES[scene]
    size = 256
    rnd = Rand(101 + scene)
    spots = []
    for _ in range(26):
        spots.append((rnd.uniform(0, size), rnd.uniform(0, size), rnd.uniform(6, 18),
                      rnd.uniform(4, 10), rnd.uniform(0, 180)))
    stones = []
    for _ in range(18):
        stones.append((rnd.uniform(0, size), rnd.uniform(0, size), rnd.uniform(3, 7)))

    def shapes():
        s = ""
        for x, y, rx, ry, a in spots:
            s += ellipse(x, y, rx, ry, c["spot"], opacity=0.7,
                         extra='transform="rotate(%g %g %g)"' % (a, x, y))
        for x, y, r in stones:
            s += ellipse(x, y, r * 1.3, r, c["stone"], INK, 0.6, opacity=0.9)
            s += ellipse(x - r * 0.3, y - r * 0.35, r * 0.5, r * 0.3, WHITE, opacity=0.25)
        return s

    body = rect(0, 0, size, size, c["ground"])
    body += wrap_copies(shapes, size, size)
    return doc(size, size, body)


def road_picture(scene):
    """Top half sticks out above the riding line; bottom half lies over the ground."""
    c = SCENES[scene]
    w, h = 128, 32
    rnd = Rand(201 + scene)
    blades = [(rnd.uniform(0, w), rnd.uniform(3, 8), rnd.uniform(-3, 3)) for _ in range(40)]

    def shapes():
        s = ""
        if scene in (0, 3):
            for x, hgt, lean in blades:
                s += path("M%g,%g L%g,%g L%g,%g Z" % (x - 1.6, 17, x + lean, 16 - hgt, x + 1.6, 17),
                          c["grass"] if scene == 0 else c["grass_dark"])
        elif scene == 1:
            for x, hgt, lean in blades[:18]:
                s += ellipse(x, 15.5, 2.4, 1.4, c["grass_dark"])
        else:
            for x, hgt, lean in blades[:16]:
                s += ellipse(x, 15.6, 5, hgt * 0.35, c["grass"])
        return s

    body = wrap_copies(shapes, w)
    body += rect(0, 14.5, w, 9, c["grass"])
    body += rect(0, 21.5, w, 3.5, c["grass_dark"])
    body += rect(0, 14.5, w, 1.6, WHITE, opacity=0.35)
    gid = uid("rd")
    defs = lin_grad(gid, c["grass_dark"], c["ground"])
    body += rect(0, 25, w, 7, "url(#%s)" % gid)
    if scene == 3:
        # Glowing lava seam under the crust.
        body += rect(0, 19, w, 1.5, "#ffd45a", opacity=0.8)
    return doc(w, h, body, defs)


def rail_picture(scene):
    c = SCENES[scene]
    w, h = 64, 16
    body = ""
    if scene == 0:
        body += rect(-2, 4, w + 4, 8, c["rail"], 0, INK, 1.2)
        body += rect(-2, 5, w + 4, 2, WHITE, 0, opacity=0.25)
        for x in (0, 32):
            body += line(x + 1, 4.5, x + 1, 11.5, c["rail_dark"], 1.2)
            body += circle(x + 5, 8, 1, c["rail_dark"])
        body += path("M10,9 Q18,7.5 26,9.5 M40,8.5 Q48,10 58,8.2", "none", c["rail_dark"], 0.8)
    elif scene == 1:
        body += rect(-2, 4.5, w + 4, 7, c["rail"], 0, INK, 1.2)
        body += rect(-2, 5.5, w + 4, 2, WHITE, 0, opacity=0.45)
        for x in (8, 40):
            body += rect(x, 4, 5, 8, c["rail_dark"], 1)
    elif scene == 2:
        body += rect(-2, 4, w + 4, 8, c["rail"], 0, INK, 1.2)
        body += rect(-2, 5, w + 4, 2.5, WHITE, 0, opacity=0.6)
        body += path("M4,10 L14,8 M30,10.5 L44,8.5 M50,9.5 L60,8", "none", WHITE, 0.9,
                     opacity=0.7)
    else:
        body += rect(-2, 4, w + 4, 8, c["rail"], 0, INK, 1.2)
        body += rect(-2, 4, w + 4, 1.8, c["accent"], 0, opacity=0.9)
        for x in (0, 16, 32, 48):
            body += path("M%g,11.5 L%g,6 L%g,11.5" % (x + 1, x + 8, x + 15), "none",
                         c["rail_dark"], 1.2)
    return doc(w, h, body)


def hills(rnd, width, base, amp, count, jitter):
    """A closed silhouette across `width`, periodic so the picture tiles horizontally."""
    harmonics = [(k, rnd.uniform(0.3, 1.0) / k, rnd.uniform(0, 2 * math.pi))
                 for k in range(1, count + 1)]
    pts = []
    steps = 128
    for i in range(steps + 1):
        x = width * i / steps
        y = base
        for k, a, ph in harmonics:
            y -= amp * a * math.sin(2 * math.pi * k * x / width + ph)
        y += jitter * math.sin(2 * math.pi * 23 * x / width)
        pts.append((x, y))
    return pts


def silhouette(pts, bottom, fill, stroke=None, sw=0):
    d = "M0,%g " % bottom + " ".join("L%g,%g" % p for p in pts) + " L%g,%g Z" % (pts[-1][0], bottom)
    return path(d, fill, stroke, sw)


def bg3_picture(scene):
    """Far layer: mountains or mesas, transparent sky above."""
    c = SCENES[scene]
    w, h = 1024, 512
    rnd = Rand(301 + scene)
    body = ""
    if scene == 1:
        pts = hills(rnd, w, 330, 40, 3, 0)
        # Flat-topped mesas.
        pts = [(x, min(y, 300) if (int(x) // 170) % 2 == 0 else y) for x, y in pts]
        body += silhouette(pts, h, c["far2"])
        body += silhouette([(x, y + 50) for x, y in hills(rnd, w, 360, 30, 4, 2)], h, c["far"])
    elif scene == 2 or scene == 0:
        peaks = hills(rnd, w, 320, 70, 6, 0)
        body += silhouette(peaks, h, c["far2"])
        if scene == 2:
            # Snow along the ridge: a band that follows the crest.
            band = peaks + [(x, y + 22) for x, y in reversed(peaks)]
            body += path("M" + " L".join("%g,%g" % p for p in band) + " Z", WHITE)
        body += silhouette([(x, y + 60) for x, y in hills(rnd, w, 350, 40, 5, 0)], h, c["far"])
    else:
        # City skyline at night.
        x = 0
        while x < w:
            bw = rnd.uniform(30, 70)
            bh = rnd.uniform(50, 150)
            body += rect(x, h - 120 - bh, bw - 4, bh + 120, c["far"])
            for wy in range(int(h - 110 - bh), h - 130, 14):
                for wx in range(int(x + 5), int(x + bw - 10), 10):
                    if rnd.next() < 0.35:
                        body += rect(wx, wy, 4, 6, c["accent"], opacity=0.7)
            x += bw
        body += silhouette(hills(rnd, w, 420, 20, 3, 0), h, c["far2"])
    return doc(w, h, body)


def bg2_picture(scene):
    """Near layer: rolling hills with trees, dunes and cacti, snowy pines, or dark hills."""
    c = SCENES[scene]
    w, h = 1024, 512
    rnd = Rand(401 + scene)
    pts = hills(rnd, w, 335, 45, 4, 0)
    body = ""
    items = ""

    def y_at(x):
        i = int((x % w) / w * 128)
        return pts[i][1]

    for i in range(14):
        x = (i + rnd.uniform(0.1, 0.9)) * w / 14
        y = y_at(x)
        if scene == 0:
            items += rect(x - 2.5, y - 26, 5, 28, "#6d4520", 1, INK, 1)
            items += circle(x, y - 34, 15, c["near2"], INK, 1.5)
            items += circle(x - 6, y - 40, 6, WHITE, opacity=0.15)
        elif scene == 1:
            if i % 2 == 0:
                items += path("M%g,%g L%g,%g M%g,%g Q%g,%g %g,%g L%g,%g"
                              % (x, y + 2, x, y - 40, x, y - 20, x - 12, y - 20, x - 12, y - 32,
                                 x - 12, y - 34), "none", "#4f7a2e", 6)
                items += path("M%g,%g Q%g,%g %g,%g" % (x, y - 26, x + 11, y - 26, x + 11, y - 38),
                              "none", "#4f7a2e", 5)
        elif scene == 2:
            items += poly([(x, y - 50), (x - 16, y), (x + 16, y)], "#2f5a4f", INK, 1.2)
            items += poly([(x, y - 50), (x - 7, y - 28), (x + 7, y - 28)], WHITE)
        else:
            if i % 3 == 0:
                items += rect(x - 2, y - 70, 4, 72, "#2a2a36")
                items += circle(x, y - 72, 5, c["accent"])
                items += circle(x, y - 72, 12, c["accent"], opacity=0.25)
    body += silhouette(pts, h, c["near"], INK, 2)
    body += wrap_copies(lambda: items, w)
    body += silhouette([(x, y + 50) for x, y in hills(rnd, w, 370, 25, 3, 0)], h, c["near2"])
    return doc(w, h, body)


def bginfinity_picture(scene):
    c = SCENES[scene]
    w, h = 512, 320
    gid = uid("sky")
    defs = lin_grad(gid, c["sky1"], c["sky2"])
    body = rect(0, 0, w, h, "url(#%s)" % gid)
    rnd = Rand(501 + scene)
    if scene == 3:
        for _ in range(70):
            body += circle(rnd.uniform(0, w), rnd.uniform(0, h * 0.8), rnd.uniform(0.5, 1.6), WHITE,
                           opacity=rnd.uniform(0.4, 1.0))
        body += circle(400, 70, 28, "#fff6d6")
        body += circle(390, 62, 26, c["sky1"], opacity=0.9)
    else:
        sun = "#fff6b0" if scene != 1 else "#fff0c0"
        rg = uid("sun")
        defs += rad_grad(rg, sun, sun, 0.5, 0.5, 0.5, 0.9, 0.0)
        body += circle(110, 70, 70, "url(#%s)" % rg)
        body += circle(110, 70, 26, sun)
        for i in range(5):
            x, y = rnd.uniform(160, 480), rnd.uniform(30, 160)
            s = rnd.uniform(0.7, 1.3)
            cloud = WHITE if scene != 1 else "#fff3dd"
            body += ellipse(x, y, 34 * s, 12 * s, cloud, opacity=0.85)
            body += ellipse(x - 14 * s, y - 8 * s, 16 * s, 12 * s, cloud, opacity=0.85)
            body += ellipse(x + 10 * s, y - 10 * s, 18 * s, 14 * s, cloud, opacity=0.85)
    return doc(w, h, body, defs)


def flag_picture():
    body = rect(18, 8, 4, 88, "#d9dde6", 1.5, INK, 1.2)
    body += circle(20, 7, 4, GOLD_DARK_SAFE, INK, 1.2)
    # Checkered banner waving to the right.
    cells = ""
    for row in range(4):
        for col in range(5):
            if (row + col) % 2 == 0:
                x = 22 + col * 3.4
                y = 12 + row * 6.5 + math.sin(col * 0.9) * 1.8
                cells += rect(x, y, 3.4, 6.5, INK)
    body += path("M22,12 Q30,8 39,14 L39,40 Q30,34 22,38 Z", WHITE, INK, 1.4)
    body += group(cells)
    body += path("M22,12 Q30,8 39,14 L39,40 Q30,34 22,38 Z", "none", INK, 1.4)
    body += ellipse(20, 95, 10, 1.5, INK, opacity=0.4)
    return doc(40, 96, body)


GOLD_DARK_SAFE = "#ffcf3a"


# ---------------------------------------------------------------- animations

def explosion_frame(i, total=28):
    t = i / float(total - 1)
    cx = cy = 48
    rnd = Rand(900 + i * 7)
    body = ""
    defs = ""
    if t < 0.55:
        k = t / 0.55
        r = 10 + 34 * math.sqrt(k)
        fg = uid("fire")
        defs += rad_grad(fg, "#fffbd0", "#ff5a1f", 0.5, 0.5, 0.5, 1.0, 0.9 - 0.5 * k)
        for j in range(7):
            a = j * 2 * math.pi / 7 + k
            body += circle(cx + r * 0.55 * math.cos(a), cy + r * 0.55 * math.sin(a), r * 0.5,
                           "#ff8a1f", opacity=0.8 * (1 - k * 0.6))
        body += circle(cx, cy, r * 0.8, "url(#%s)" % fg)
        for j in range(10):
            a = rnd.uniform(0, 2 * math.pi)
            d = r * (0.9 + 0.5 * k)
            body += circle(cx + d * math.cos(a), cy + d * math.sin(a), 2.2 * (1 - k) + 0.8,
                           "#ffd23a", opacity=1 - k * 0.7)
    # Smoke grows, rises and thins out.
    if t > 0.25:
        k = (t - 0.25) / 0.75
        for j in range(6):
            a = j * 2 * math.pi / 6 + 0.5
            r = 12 + 16 * k
            d = 14 + 18 * k
            body += circle(cx + d * math.cos(a), cy + d * math.sin(a) - 10 * k, r, "#5b5e6a",
                           opacity=max(0.0, 0.75 * (1 - k)))
        body += circle(cx, cy - 8 * k, 20 + 12 * k, "#444752", opacity=max(0.0, 0.6 * (1 - k)))
    return doc(96, 96, body, defs)


def upload_frame(i):
    """A cloud with an arrow rising into it."""
    body = ellipse(24, 24, 18, 10, "#e8f6ff", INK, 2)
    body += circle(16, 20, 8, "#e8f6ff")
    body += circle(28, 16, 10, "#e8f6ff")
    body += path("M8,28 Q6,18 16,14 Q22,4 34,9 Q44,12 42,24", "none", INK, 2)
    body += ellipse(24, 26, 17, 8, "#e8f6ff")
    y = 38 - (i % 8) * 2.5
    op = 1.0 if i < 6 else 1.0 - (i - 5) * 0.3
    body += group(poly([(24, y - 9), (17, y - 1), (21, y - 1), (21, y + 7), (27, y + 7),
                        (27, y - 1), (31, y - 1)], "#36b24a", INK, 1.5), opacity=op)
    return doc(48, 48, body)


def spinner_frame(k):
    """Frame k of 12; played from 12 down to 1 the bright spoke turns clockwise."""
    head = (12 - k) % 12
    body = ""
    for j in range(12):
        age = (head - j) % 12
        a = math.radians(j * 30 - 90)
        op = max(0.18, 1.0 - age * 0.09)
        x1, y1 = 20 + 8 * math.cos(a), 20 + 8 * math.sin(a)
        x2, y2 = 20 + 16 * math.cos(a), 20 + 16 * math.sin(a)
        body += line(x1, y1, x2, y2, INK, 5.5, opacity=op * 0.6)
        body += line(x1, y1, x2, y2, WHITE, 3.5, opacity=op)
    return doc(40, 40, body)


def collect(add):
    for b in BIKES:
        add("moto/moto%d_wheel.png" % b, wheel_picture(b))
        add("moto/moto%d_backFork.png" % b, back_fork_picture(b))
        add("moto/moto%d_frontFork.png" % b, front_fork_picture(b))
        add("moto/moto%d_chassis.png" % b, chassis_picture(b))
        add("mt/moto%d_shop.png" % b, shop_picture(b))
    add("moto/cover.png", cover_picture())
    for r in RIDERS:
        add("role/role%d_body.png" % r, rider_picture(r))
        add("avatar/tx_p%d_1.png" % r, avatar_picture(r))
        add("character/p%d_1.png" % r, character_picture(r))
    add("scene/flag.png", flag_picture())
    for s in SCENES:
        add("scene/scene%d_ground.png" % s, ground_picture(s))
        add("scene/scene%d_road.png" % s, road_picture(s))
        add("scene/scene%d_rail.png" % s, rail_picture(s))
        add("scene/scene%d_bg2.png" % s, bg2_picture(s))
        add("scene/scene%d_bg3.png" % s, bg3_picture(s))
        add("scene/scene%d_bginfinity.jpg" % s, bginfinity_picture(s))
    for i in range(28):
        add("explode/explode%04d.png" % i, explosion_frame(i))
    for i in range(8):
        add("upload/upload%04d.png" % i, upload_frame(i))
    for k in range(1, 13):
        add("gt_zr%d.png" % k, spinner_frame(k))
