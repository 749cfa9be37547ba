"""Drawing kit for the stage, item and HUD art (imported by stages.py; run that: `/usr/bin/python3 tools/art/stages.py`).

Flat colour and simple gradients with the shared dark outline; depth comes from translucent shapes, never from
filters. Breaking obstacles come apart along their own parts, each defined once and placed with <use>, so the
pieces are the very picture the player saw a frame earlier.

Start-up rasterises every frame, so the drawing habits here keep that cheap: translucency goes on single
shapes (fill-opacity), not on groups (a group opacity paints through an offscreen layer the size of the
frame); gradients go on rectangles, where they are fast, while curved shapes take flat fills with a
lighter or darker shape over them.
"""

import math
import os
import random
import sys
from functools import lru_cache

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import svgkit  # noqa: E402
from svgkit import attrs, num  # noqa: E402,F401
from svgtext import measure, text_path  # noqa: E402

OUTLINE = pal.OUTLINE
SW = pal.OUTLINE_WIDTH


def text_width(text, size, spacing=0.0):
    return measure(text, size, spacing)


def text_d(text, size, x, y, anchor="start", spacing=0.0):
    """Path data of the text in the shipped font, baseline at y; anchor start, middle or end."""
    return text_path(text, size, x, y, anchor, spacing)[0]


# ---------------------------------------------------------------- colour

def _rgb(colour):
    c = colour.lstrip("#")
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    """Colour a moved a fraction t toward colour b."""
    ra, rb = _rgb(a), _rgb(b)
    return "#" + "".join(f"{round(x + (y - x) * t):02x}" for x, y in zip(ra, rb))


def shade(colour, t=0.25):
    return mix(colour, "#1a1230", t)


def tint(colour, t=0.35):
    return mix(colour, "#ffffff", t)


# ---------------------------------------------------------------- document

class Doc(svgkit.SymbolDoc):
    """One art symbol: its shared definitions and its frames in order (frame-1 is texture entry 0)."""

    def __init__(self, symbol):
        super().__init__(symbol, id_prefix="d", xlink=True)

    def clip(self, body, key=None):
        """A clip path in the user space of the element that uses it; returns its id."""
        return self._def(("clip", key or body), lambda ident: f'<clipPath id="{ident}">{body}</clipPath>')

    def symbol_def(self, name, body):
        """A drawing shared by several frames, placed with use(name)."""
        self.defs.append(f'<g id="{name}">{body}</g>')
        return name


# ---------------------------------------------------------------- shapes

def _stroke(stroke, sw, extra=None):
    """Stroke attributes; a shape's own opacity becomes fill/stroke opacity, because a whole-element opacity
    makes the rasteriser paint the shape through an offscreen layer, which is far slower."""
    if extra is not None and "opacity" in extra:
        alpha = extra.pop("opacity")
        if alpha is not None:
            extra["fill_opacity"] = float(alpha) * float(extra.get("fill_opacity", 1.0))
            if stroke is not None and sw:
                extra["stroke_opacity"] = float(alpha)
    if stroke is None or sw == 0:
        return {"stroke": None}
    return {"stroke": stroke, "stroke_width": float(sw), "stroke_linejoin": "round", "stroke_linecap": "round"}


def path(d, fill, stroke=OUTLINE, sw=SW, **extra):
    return f'<path {attrs(d=d, fill=fill, **_stroke(stroke, sw, extra), **extra)}/>'


def rect(x, y, w, h, fill, stroke=OUTLINE, sw=SW, r=0, **extra):
    rr = float(r) if r else None
    a = attrs(x=float(x), y=float(y), width=float(w), height=float(h), rx=rr, fill=fill, **_stroke(stroke, sw, extra), **extra)
    return f"<rect {a}/>"


def circle(cx, cy, r, fill, stroke=OUTLINE, sw=SW, **extra):
    return f'<circle {attrs(cx=float(cx), cy=float(cy), r=float(r), fill=fill, **_stroke(stroke, sw, extra), **extra)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=OUTLINE, sw=SW, **extra):
    a = attrs(cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), fill=fill, **_stroke(stroke, sw, extra), **extra)
    return f"<ellipse {a}/>"


def line(x1, y1, x2, y2, stroke=OUTLINE, sw=SW, **extra):
    return f'<path {attrs(d=f"M{num(x1)} {num(y1)}L{num(x2)} {num(y2)}", fill="none", **_stroke(stroke, sw, extra), **extra)}/>'


def circle_d(cx, cy, r):
    """A circle as path data, so many same-coloured dots can share one path element."""
    return (f"M{num(cx - r)} {num(cy)}A{num(r)} {num(r)} 0 1 0 {num(cx + r)} {num(cy)}"
            f"A{num(r)} {num(r)} 0 1 0 {num(cx - r)} {num(cy)}Z")


def rect_d(x, y, w, h):
    return f"M{num(x)} {num(y)}h{num(w)}v{num(h)}h{num(-w)}Z"


def poly_d(points, closed=True):
    d = "M" + "L".join(f"{num(x)} {num(y)}" for x, y in points)
    return d + ("Z" if closed else "")


def polygon(points, fill, stroke=OUTLINE, sw=SW, **extra):
    return path(poly_d(points), fill, stroke, sw, **extra)


def smooth_d(points, closed=True, tension=0.5):
    """A smooth closed (or open) curve through the points (Catmull-Rom turned into cubic Beziers)."""
    n = len(points)
    if n < 3:
        return poly_d(points, closed)
    pts = points
    d = [f"M{num(pts[0][0])} {num(pts[0][1])}"]
    count = n if closed else n - 1
    for i in range(count):
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        d.append(f"C{num(c1[0])} {num(c1[1])} {num(c2[0])} {num(c2[1])} {num(p2[0])} {num(p2[1])}")
    return "".join(d) + ("Z" if closed else "")


def blob_points(cx, cy, rx, ry, n, wobble, seed, phase=0.0):
    rng = random.Random(seed)
    pts = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        k = 1 + rng.uniform(-wobble, wobble)
        pts.append((cx + math.cos(a) * rx * k, cy + math.sin(a) * ry * k))
    return pts


def scallop_d(cx, cy, rx, ry, n, depth, phase=0.0):
    """A cloud/leaf-mass outline: n round bumps around an ellipse."""
    pts = []
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        pts.append((cx + math.cos(a) * rx, cy + math.sin(a) * ry))
    d = [f"M{num(pts[0][0])} {num(pts[0][1])}"]
    for i in range(n):
        q = pts[(i + 1) % n]
        a = phase + 2 * math.pi * (i + 0.5) / n
        ctrl = (cx + math.cos(a) * (rx + depth) * 1.08, cy + math.sin(a) * (ry + depth) * 1.08)
        d.append(f"Q{num(ctrl[0])} {num(ctrl[1])} {num(q[0])} {num(q[1])}")
    return "".join(d) + "Z"


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + 180.0 * i / n)
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    return pts


def sparkle_d(cx, cy, s):
    k = s * 0.28
    return (f"M{num(cx)} {num(cy - s)}Q{num(cx + k)} {num(cy - k)} {num(cx + s)} {num(cy)}"
            f"Q{num(cx + k)} {num(cy + k)} {num(cx)} {num(cy + s)}Q{num(cx - k)} {num(cy + k)} {num(cx - s)} {num(cy)}"
            f"Q{num(cx - k)} {num(cy - k)} {num(cx)} {num(cy - s)}Z")


def sparkle(cx, cy, s, fill="#ffffff", opacity=1.0, stroke=None, sw=0):
    """A four-pointed twinkle of half-size s."""
    if opacity <= 0.02:
        return ""
    return path(sparkle_d(cx, cy, s), fill, stroke, sw, opacity=None if opacity >= 1 else float(opacity))


def group(body, transform=None, opacity=None, clip=None):
    if not body:
        return ""
    op = None if opacity is None or opacity >= 0.999 else float(max(0.0, opacity))
    cp = f"url(#{clip})" if clip else None
    return f'<g {attrs(transform=transform, opacity=op, clip_path=cp)}>{body}</g>'.replace("<g >", "<g>")


def use(name, transform=None, opacity=None, clip=None):
    op = None if opacity is None or opacity >= 0.999 else float(max(0.0, opacity))
    cp = f"url(#{clip})" if clip else None
    return f'<use {attrs(href=f"#{name}", transform=transform, opacity=op, clip_path=cp)}/>'.replace(
        'href=', 'xlink:href=')


def translate(dx, dy):
    return f"translate({num(dx)} {num(dy)})"


def tile_x(width, x, body_at, reach):
    """Draw a thing centred at x, and again one tile width over wherever it crosses the tile's edge, so the
    tile wraps seamlessly; reach is how far the thing extends from x on either side."""
    return "".join(body_at(x + off) for off in (-width, 0, width) if x + off + reach > 0 and x + off - reach < width)


# ---------------------------------------------------------------- text as outlines

@lru_cache(maxsize=1)
def caption(text, size, x, y, anchor="middle", fill="#ffffff", outline=OUTLINE, ow=None, spacing=0.0,
            shadow=True):
    """Outlined caption: a fat outline copy under the fill copy (and a soft drop copy under both)."""
    d = text_d(text, size, x, y, anchor, spacing)
    ow = ow if ow is not None else max(2.5, size * 0.16)
    out = []
    if shadow:
        a = attrs(d=d, fill=OUTLINE, stroke=OUTLINE, stroke_width=float(ow), stroke_linejoin="round", fill_opacity=0.3, stroke_opacity=0.3,
                  transform=translate(0, size * 0.08))
        out.append(f"<path {a}/>")
    out.append(f'<path {attrs(d=d, fill=outline, stroke=outline, stroke_width=float(ow), stroke_linejoin="round")}/>')
    out.append(f'<path {attrs(d=d, fill=fill)}/>')
    return "".join(out)


# ---------------------------------------------------------------- breaking

def slash(x1, y1, x2, y2, width, glow=pal.SABER_GLOW, core=pal.SABER_CORE, opacity=1.0):
    """The bright streak of the pet's blow: a glowing lens from one point to the other."""
    dx, dy = x2 - x1, y2 - y1
    length = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / length, dx / length
    mx, my = (x1 + x2) / 2, (y1 + y2) / 2

    def lens(w):
        return (f"M{num(x1)} {num(y1)}Q{num(mx + nx * w)} {num(my + ny * w)} {num(x2)} {num(y2)}"
                f"Q{num(mx - nx * w)} {num(my - ny * w)} {num(x1)} {num(y1)}Z")
    body = (path(lens(width * 2.2), glow, None, 0, opacity=0.35) + path(lens(width), glow, None, 0)
            + path(lens(width * 0.45), core, None, 0))
    return group(body, opacity=opacity)


def burst_star(cx, cy, r_out, r_in, n, fill, opacity=1.0, rotation=-90.0, stroke=None, sw=0):
    return polygon(star_points(cx, cy, r_out, r_in, n, rotation), fill, stroke, sw,
                   opacity=None if opacity >= 1 else float(opacity))


def puff(cx, cy, r, colour="#ffffff", opacity=0.7, seed=0):
    """A soft dust cloud of three overlapping translucent circles (each translucent on its own: a group
    opacity would cost an offscreen layer)."""
    rng = random.Random(seed)
    out = []
    for i in range(3):
        a = rng.uniform(0, 2 * math.pi)
        out.append(circle(cx + math.cos(a) * r * 0.45, cy + math.sin(a) * r * 0.3, r * rng.uniform(0.6, 0.85),
                          colour, None, 0, opacity=opacity * 0.6))
    return "".join(out)


def debris(cx, cy, k, count, seed, spread, gravity, colours, size, box, shape="chip", spin=40.0, alpha=1.0):
    """Small chips (or leaves) thrown out from a point, k steps after the blow; kept inside the frame box.
    Pieces of one colour share one path element."""
    if alpha <= 0.02:
        return ""
    fade = None if alpha >= 1 else float(alpha)
    rng = random.Random(seed)
    by_colour = {}
    for i in range(count):
        a = rng.uniform(-math.pi * 0.95, -math.pi * 0.05) if rng.random() < 0.75 else rng.uniform(0, 2 * math.pi)
        v = spread * rng.uniform(0.6, 1.3)
        x = cx + math.cos(a) * v * k
        y = cy + math.sin(a) * v * k + gravity * k * k
        s = size * rng.uniform(0.7, 1.2)
        x = min(max(x, s + 1), box[0] - s - 1)
        y = min(max(y, s + 1), box[1] - s - 1)
        rot = math.radians(rng.uniform(0, 360) + spin * k * rng.uniform(-1, 1))
        c, n = math.cos(rot), math.sin(rot)

        def at(px, py):
            return f"{num(x + px * c - py * n)} {num(y + px * n + py * c)}"
        if shape == "leaf":
            d = (f"M{at(-s, 0)}Q{at(-s * 0.2, -s * 0.7)} {at(s, 0)}Q{at(-s * 0.2, s * 0.7)} {at(-s, 0)}Z")
        else:
            d = "M" + "L".join(at(px, py) for px, py in ((-s, -s * 0.6), (s * 0.8, -s * 0.8), (s, s * 0.5),
                                                          (-s * 0.5, s * 0.9))) + "Z"
        by_colour.setdefault(colours[i % len(colours)], []).append(d)
    width = 1.2 if shape == "leaf" else 1.5
    return "".join(path("".join(ds), col, OUTLINE, width, opacity=fade) for col, ds in by_colour.items())


class Parts:
    """A drawing made of loose parts; frame k throws each part along its own path (for things that come apart
    along their own pieces: a tree's crown masses, a monitor, a stack of books).

    Each part is defined once and placed with <use>, so the breaking frames cost little to store and parse."""

    def __init__(self, doc, name, parts):
        # each part: svg, pivot (x, y), vel (vx, vy) per step, spin (degrees per step), shrink (share of its
        # size lost per step), weight (share of gravity)
        self.parts = parts
        for i, p in enumerate(parts):
            p["ref"] = doc.symbol_def(f"{name}-{i}", p["svg"])

    def whole(self):
        """The unbroken drawing. Halves cut by split() show their uncut original here, since two clipped
        halves leave a faint antialiasing seam along the cut."""
        return "".join(p["whole"] if "whole" in p else use(p["ref"]) for p in self.parts)

    def frame(self, k, gravity):
        """Every part k steps after the blow. Parts vanish by shrinking, never by fading: a group opacity
        would cost an offscreen layer the size of the whole document."""
        out = []
        for p in self.parts:
            px, py = p["pivot"]
            vx, vy = p.get("vel", (0, 0))
            dx = vx * k
            dy = vy * k + gravity * p.get("weight", 1.0) * k * k
            rot = p.get("spin", 0) * k
            s = 1.0 - p.get("shrink", 0.0) * k
            if s <= 0.05:
                continue
            if abs(rot) < 0.01 and abs(s - 1) < 0.001:
                tr = translate(dx, dy) if (abs(dx) > 0.01 or abs(dy) > 0.01) else None
            else:
                tr = (f"translate({num(px + dx)} {num(py + dy)}) rotate({num(rot)}) scale({num(s)}) "
                      f"translate({num(-px)} {num(-py)})")
            out.append(use(p["ref"], transform=tr))
        return "".join(out)


def split(doc, key, svg, cut, box):
    """Two halves of a drawing, torn along the polyline cut (which runs from the box's top to its bottom)."""
    w, h = box
    left = [(-w, -h)] + [(cut[0][0], -h)] + cut + [(cut[-1][0], 2 * h), (-w, 2 * h)]
    right = [(2 * w, -h)] + [(cut[0][0], -h)] + cut + [(cut[-1][0], 2 * h), (2 * w, 2 * h)]
    a = doc.clip(path(poly_d(left), "#000", None, 0), key=(key, "left"))
    b = doc.clip(path(poly_d(right), "#000", None, 0), key=(key, "right"))
    return group(svg, clip=a), group(svg, clip=b)
