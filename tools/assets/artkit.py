"""Small SVG drawing kit shared by the art authoring script and the glyph-font builder.

Every helper returns SVG markup as text, so pictures are composed by string concatenation and
written out as plain, diff-able SVG files that any vector editor opens.
"""

import math

# House palette: one outline colour, warm highlights, per-purpose button colours.
INK = "#1f2233"
WHITE = "#ffffff"
PANEL_TOP = "#3b4a78"
PANEL_BOTTOM = "#26304f"
PANEL_EDGE = "#f3c84b"
GOLD = "#ffcf3a"
GOLD_DARK = "#c98a12"

BUTTONS = {
    "green": ("#7ee04f", "#2f9a2c"),
    "blue": ("#5fc4ff", "#1f6fd0"),
    "orange": ("#ffc04a", "#e0701c"),
    "red": ("#ff7a6a", "#c7332b"),
    "purple": ("#c99bff", "#7040c8"),
    "grey": ("#c9ced8", "#7d8596"),
    "teal": ("#6ee6d2", "#1c9a8e"),
}

LATIN_FONT = "DejaVu Sans"
CJK_FONT = "WenQuanYi Micro Hei"

_ids = [0]


def uid(prefix="g"):
    _ids[0] += 1
    return "%s%d" % (prefix, _ids[0])


def doc(width, height, body, defs=""):
    """A whole SVG document of `width` x `height` pixels."""
    head = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
            'viewBox="0 0 %d %d">\n' % (width, height, width, height))
    if defs:
        head += "<defs>\n%s</defs>\n" % defs
    return head + body + "</svg>\n"


def lin_grad(gid, c1, c2, x1=0, y1=0, x2=0, y2=1, extra_stops=()):
    stops = '<stop offset="0" stop-color="%s"/>' % c1
    for off, col in extra_stops:
        stops += '<stop offset="%g" stop-color="%s"/>' % (off, col)
    stops += '<stop offset="1" stop-color="%s"/>' % c2
    return ('<linearGradient id="%s" x1="%g" y1="%g" x2="%g" y2="%g">%s</linearGradient>\n'
            % (gid, x1, y1, x2, y2, stops))


def rad_grad(gid, c1, c2, cx=0.5, cy=0.5, r=0.5, o1=1.0, o2=1.0):
    return ('<radialGradient id="%s" cx="%g" cy="%g" r="%g">'
            '<stop offset="0" stop-color="%s" stop-opacity="%g"/>'
            '<stop offset="1" stop-color="%s" stop-opacity="%g"/></radialGradient>\n'
            % (gid, cx, cy, r, c1, o1, c2, o2))


def rect(x, y, w, h, fill, rx=0, stroke=None, sw=0, opacity=1.0, extra=""):
    s = '<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s"' % (x, y, w, h, rx, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    if opacity != 1.0:
        s += ' opacity="%g"' % opacity
    return s + " %s/>\n" % extra


def circle(cx, cy, r, fill, stroke=None, sw=0, opacity=1.0):
    s = '<circle cx="%g" cy="%g" r="%g" fill="%s"' % (cx, cy, r, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    if opacity != 1.0:
        s += ' opacity="%g"' % opacity
    return s + "/>\n"


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=0, opacity=1.0, extra=""):
    s = '<ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="%s"' % (cx, cy, rx, ry, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    if opacity != 1.0:
        s += ' opacity="%g"' % opacity
    return s + " %s/>\n" % extra


def path(d, fill="none", stroke=None, sw=0, opacity=1.0, cap="round", join="round", extra=""):
    s = '<path d="%s" fill="%s"' % (d, fill)
    if stroke:
        s += (' stroke="%s" stroke-width="%g" stroke-linecap="%s" stroke-linejoin="%s"'
              % (stroke, sw, cap, join))
    if opacity != 1.0:
        s += ' opacity="%g"' % opacity
    return s + " %s/>\n" % extra


def poly(points, fill, stroke=None, sw=0, opacity=1.0):
    d = "M" + " L".join("%g,%g" % p for p in points) + " Z"
    return path(d, fill, stroke, sw, opacity)


def line(x1, y1, x2, y2, stroke, sw, opacity=1.0):
    return path("M%g,%g L%g,%g" % (x1, y1, x2, y2), "none", stroke, sw, opacity)


def group(content, transform="", opacity=1.0, clip=None):
    attrs = ""
    if transform:
        attrs += ' transform="%s"' % transform
    if clip:
        attrs += ' clip-path="url(#%s)"' % clip
    if opacity != 1.0:
        attrs += ' opacity="%g"' % opacity
    return "<g%s>\n%s</g>\n" % (attrs, content)


def is_cjk(text):
    return any(ord(ch) > 0x2e7f for ch in text)


def text_width(text, size):
    """Rough advance width of bold text in pixels (DejaVu Sans Bold / WenQuanYi)."""
    width = 0.0
    for ch in text:
        if ord(ch) > 0x2e7f:
            width += size * 1.0
        elif ch in "il.,:;!'| ":
            width += size * 0.38
        elif ch in "MWmw":
            width += size * 0.92
        elif ch.isupper() or ch.isdigit():
            width += size * 0.74
        else:
            width += size * 0.62
    return width


def label(text, x, y, size, fill=WHITE, stroke=INK, sw=None, anchor="middle", max_width=None,
          weight="bold", italic=False):
    """Outlined bold text, baseline-centred vertically on y; shrunk to fit max_width."""
    if max_width:
        est = text_width(text, size)
        if est > max_width:
            size = size * max_width / est
    if sw is None:
        sw = max(2.0, size * 0.16)
    family = CJK_FONT if is_cjk(text) else LATIN_FONT
    style = ' font-style="italic"' if italic else ""
    body = text.replace("&", "&amp;").replace("<", "&lt;")
    stroke_attr = ""
    if stroke:
        stroke_attr = (' stroke="%s" stroke-width="%g" stroke-linejoin="round" paint-order="stroke"'
                       % (stroke, sw))
    # Place the text so that its capital height is centred on y.
    base = y + size * 0.36
    return ('<text x="%g" y="%g" font-family="%s" font-weight="%s" font-size="%g"%s '
            'text-anchor="%s" fill="%s"%s>%s</text>\n'
            % (x, base, family, weight, size, style, anchor, fill, stroke_attr, body))


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_path(cx, cy, s):
    """A heart centred at (cx, cy), about 2s wide."""
    return ("M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g Z"
            % (cx, cy + s * 0.95,
               cx - s * 0.2, cy + s * 0.75, cx - s, cy + s * 0.25, cx - s, cy - s * 0.25,
               cx - s, cy - s * 0.85, cx - s * 0.2, cy - s * 1.0, cx, cy - s * 0.5,
               cx + s * 0.2, cy - s * 1.0, cx + s, cy - s * 0.85, cx + s, cy - s * 0.25,
               cx + s, cy + s * 0.25, cx + s * 0.2, cy + s * 0.75, cx, cy + s * 0.95))


def button_face(w, h, colour, pressed=False, disabled=False, rx=None):
    """A glossy rounded button filling a w x h canvas (with a 2 px drop shadow when raised)."""
    top, bottom = BUTTONS["grey" if disabled else colour]
    if rx is None:
        rx = min(h * 0.32, 14)
    gid = uid("btn")
    defs = lin_grad(gid, top, bottom)
    shadow_h = 0 if pressed else 3
    y0 = 3 if pressed else 1
    body = ""
    if not pressed:
        body += rect(2, 4, w - 4, h - 5, INK, rx, opacity=0.45)
    body_h = h - 2 - shadow_h - (2 if pressed else 0)
    body += rect(1.5, y0 + 0.5, w - 3, body_h, "url(#%s)" % gid, rx, INK, 2)
    if pressed:
        body += rect(3, y0 + 2, w - 6, body_h - 3, INK, max(rx - 2, 2), opacity=0.18)
    else:
        body += rect(5, y0 + 3, w - 10, body_h * 0.38, WHITE, max(rx - 3, 2), opacity=0.35)
    return defs, body, (y0 + body_h / 2.0)


def panel(w, h, top=PANEL_TOP, bottom=PANEL_BOTTOM, edge=PANEL_EDGE, rx=18, inset=True):
    """A dialog panel filling w x h with a golden rim and an inner well."""
    gid = uid("pan")
    defs = lin_grad(gid, top, bottom)
    body = rect(3, 5, w - 6, h - 6, INK, rx, opacity=0.5)
    body += rect(2, 2, w - 4, h - 6, "url(#%s)" % gid, rx, INK, 3)
    body += rect(6, 6, w - 12, h - 14, "none", rx - 4, edge, 2.5)
    if inset:
        body += rect(6, 6, w - 12, (h - 14) * 0.18, WHITE, rx - 4, opacity=0.08)
    return defs, body


def wrap_copies(shape_fn, period_x, period_y=None):
    """Repeats a drawing at the neighbouring periods so that a tile wraps without seams."""
    out = ""
    xs = (-period_x, 0, period_x)
    ys = (-period_y, 0, period_y) if period_y else (0,)
    for dy in ys:
        for dx in xs:
            out += group(shape_fn(), "translate(%g,%g)" % (dx, dy))
    return out


class Rand:
    """Deterministic pseudo-random numbers so the art is the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF or 1

    def next(self):
        self.state = (1103515245 * self.state + 12345) & 0x7FFFFFFF
        return self.state / float(0x7FFFFFFF)

    def uniform(self, a, b):
        return a + (b - a) * self.next()
