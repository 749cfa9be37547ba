"""Drawing helpers shared by the hero and pet generators (run tools/art/characters.py, not this file).

A Painter collects SVG markup for one frame. Round line joins and caps are not written on each shape:
the frame group carries them once for everything inside (see FRAME_STYLE), which keeps the files small
and quick to parse. In silhouette mode every paint becomes one flat colour and
the purely decorative layers (glows, highlights, dust) are left out, which is how the locked previews of
the picker are made from the very same drawing code as the unlocked ones.
"""

import math

import palette as P

OUT = P.OUTLINE
FRAME_STYLE = 'stroke-linejoin="round" stroke-linecap="round"'
OW = P.OUTLINE_WIDTH


def num(v):
    """Short number text: one decimal is plenty at 1 unit = 1 texture pixel."""
    s = f"{v:.1f}"
    if s.endswith(".0"):
        s = s[:-2]
    if s in ("-0", "-0.0"):
        s = "0"
    return s


def pt(p):
    return f"{num(p[0])} {num(p[1])}"


def add(a, b):
    return (a[0] + b[0], a[1] + b[1])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1])


def mul(a, k):
    return (a[0] * k, a[1] * k)


def lerp(a, b, t):
    return a + (b - a) * t


def lerp_pt(a, b, t):
    return (lerp(a[0], b[0], t), lerp(a[1], b[1], t))


def rot(v, deg):
    """Rotate a vector clockwise on screen (y grows downward) by deg degrees."""
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return (v[0] * c - v[1] * s, v[0] * s + v[1] * c)


def dir_from(deg):
    """Unit vector of a limb angle: 0 hangs straight down, +90 points forward (+x), 180 points up."""
    r = math.radians(deg)
    return (math.sin(r), math.cos(r))


def up_vec(lean):
    """Unit vector from hip to neck for a torso leaning forward by lean degrees."""
    r = math.radians(lean)
    return (math.sin(r), -math.cos(r))


def ik(root, target, a, b, bend=1.0):
    """Two-bone joint position (knee or elbow); bend +1 puts the joint forward of the root-target line."""
    dx, dy = target[0] - root[0], target[1] - root[1]
    d = math.hypot(dx, dy)
    d = max(abs(a - b) + 0.01, min(d, a + b - 0.01))
    ang = math.atan2(dy, dx)
    cos_a = (a * a + d * d - b * b) / (2 * a * d)
    A = math.acos(max(-1.0, min(1.0, cos_a)))
    j = ang - bend * A
    joint = (root[0] + a * math.cos(j), root[1] + a * math.sin(j))
    end_ang = math.atan2(target[1] - joint[1], target[0] - joint[0])
    end = (joint[0] + b * math.cos(end_ang), joint[1] + b * math.sin(end_ang))
    return joint, end


def shade(hex_colour, k):
    """Darken (k < 1) or lighten (k > 1) a #rrggbb colour."""
    h = hex_colour.lstrip("#")
    r, g, b = (int(h[i:i + 2], 16) for i in (0, 2, 4))
    if k <= 1:
        r, g, b = (int(c * k) for c in (r, g, b))
    else:
        t = k - 1
        r, g, b = (int(c + (255 - c) * t) for c in (r, g, b))
    return f"#{r:02x}{g:02x}{b:02x}"


class Painter:
    def __init__(self, silhouette=None, shared=None):
        self.sil = silhouette
        self.out = []
        # drawings reused by many frames of one file (a head with a given expression, say) go into
        # the file's <defs> once and are placed with <use>: far fewer elements to parse at start-up
        self.shared = shared

    @staticmethod
    def face_key(pose):
        lx, ly = pose.get("look", (1.0, 0.0))
        return f"{pose['face']}-{pose['mouth']}-{round(lx * 10)}-{round(ly * 10)}"

    def use(self, key, build, transform):
        """Draw build(painter) under transform, through a shared definition when the file has them."""
        if self.shared is None:
            self.begin(transform)
            build(self)
            self.end()
            return
        ident = key + ("-sil" if self.sil else "")
        if ident not in self.shared:
            sub = Painter(self.sil)
            build(sub)
            self.shared[ident] = f'<g id="{ident}">{sub.svg()}</g>'
        self.out.append(f'<use href="#{ident}" transform="{transform}"/>')

    # --- paint -------------------------------------------------------------------------------------
    def paint(self, colour):
        if colour in (None, "none"):
            return "none"
        return self.sil if self.sil else colour

    def _attrs(self, fill, stroke, sw, op=None, extra=""):
        a = f' fill="{self.paint(fill)}"'
        if stroke not in (None, "none") and sw > 0:
            a += f' stroke="{self.paint(stroke)}" stroke-width="{num(sw)}"'
        if op is not None and op < 1:
            # per-paint opacity: a whole-element opacity would make the rasteriser draw every such
            # shape into a layer of its own, which is many times slower
            a += f' fill-opacity="{op:.2f}"' if fill not in (None, "none") else ""
            a += f' stroke-opacity="{op:.2f}"' if stroke not in (None, "none") and sw > 0 else ""
        return a + extra

    # --- groups ------------------------------------------------------------------------------------
    def begin(self, transform=None, op=None):
        t = f' transform="{transform}"' if transform else ""
        o = f' stroke-opacity="{op:.2f}"' if op is not None and op < 1 else ""
        self.out.append(f"<g{t}{o}>")

    def end(self):
        self.out.append("</g>")

    def raw(self, s):
        self.out.append(s)

    # --- shapes ------------------------------------------------------------------------------------
    def _solid(self, fill, stroke, sw, op):
        """An opaque filled shape with an outline: drawn as two fills, which rasterise much faster
        than a stroke around a curve."""
        return (fill not in (None, "none") and stroke not in (None, "none") and sw > 0
                and (op is None or op >= 1) and not fill.startswith("url("))

    def circle(self, c, r, fill, stroke=OUT, sw=OW, op=None, fx=False):
        if fx and self.sil:
            return
        if self._solid(fill, stroke, sw, op):
            h = sw / 2
            self.out.append(f'<circle cx="{num(c[0])}" cy="{num(c[1])}" r="{num(r + h)}" fill="{self.paint(stroke)}"/>'
                            f'<circle cx="{num(c[0])}" cy="{num(c[1])}" r="{num(max(0.1, r - h))}" '
                            f'fill="{self.paint(fill)}"/>')
            return
        self.out.append(f'<circle cx="{num(c[0])}" cy="{num(c[1])}" r="{num(r)}"{self._attrs(fill, stroke, sw, op)}/>')

    def ellipse(self, c, rx, ry, fill, stroke=OUT, sw=OW, angle=0.0, op=None, fx=False):
        if fx and self.sil:
            return
        t = f' transform="rotate({num(angle)} {pt(c)})"' if abs(angle) > 0.05 else ""
        if self._solid(fill, stroke, sw, op):
            h = sw / 2
            self.out.append(f'<ellipse cx="{num(c[0])}" cy="{num(c[1])}" rx="{num(rx + h)}" ry="{num(ry + h)}"{t} '
                            f'fill="{self.paint(stroke)}"/><ellipse cx="{num(c[0])}" cy="{num(c[1])}" '
                            f'rx="{num(max(0.1, rx - h))}" ry="{num(max(0.1, ry - h))}"{t} fill="{self.paint(fill)}"/>')
            return
        self.out.append(f'<ellipse cx="{num(c[0])}" cy="{num(c[1])}" rx="{num(rx)}" ry="{num(ry)}"{t}'
                        f'{self._attrs(fill, stroke, sw, op)}/>')

    def rect(self, x, y, w, hh, fill, stroke=OUT, sw=OW, rx=0.0, op=None, fx=False, transform=None):
        if fx and self.sil:
            return
        r = f' rx="{num(rx)}"' if rx else ""
        t = f' transform="{transform}"' if transform else ""
        if self._solid(fill, stroke, sw, op):
            h = sw / 2
            r_out = f' rx="{num(rx + h)}"' if rx else ""
            r_in = f' rx="{num(max(0.0, rx - h))}"' if rx and rx > h else ""
            self.out.append(f'<rect x="{num(x - h)}" y="{num(y - h)}" width="{num(w + sw)}" height="{num(hh + sw)}"'
                            f'{r_out}{t} fill="{self.paint(stroke)}"/>'
                            f'<rect x="{num(x + h)}" y="{num(y + h)}" width="{num(max(0.1, w - sw))}" '
                            f'height="{num(max(0.1, hh - sw))}"{r_in}{t} fill="{self.paint(fill)}"/>')
            return
        self.out.append(f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(hh)}"{r}{t}'
                        f'{self._attrs(fill, stroke, sw, op)}/>')

    def path(self, d, fill, stroke=OUT, sw=OW, op=None, fx=False):
        if fx and self.sil:
            return
        self.out.append(f'<path d="{d}"{self._attrs(fill, stroke, sw, op)}/>')

    def poly(self, pts, fill, stroke=OUT, sw=OW, closed=True, op=None, fx=False):
        d = "M" + " L".join(pt(p) for p in pts) + (" Z" if closed else "")
        self.path(d, fill, stroke, sw, op, fx)

    def line(self, pts, colour, width, op=None, fx=False):
        if fx and self.sil:
            return
        d = "M" + " L".join(pt(p) for p in pts)
        o = f' stroke-opacity="{op:.2f}"' if op is not None and op < 1 else ""
        self.out.append(f'<path d="{d}" fill="none" stroke="{self.paint(colour)}" stroke-width="{num(width)}"{o}/>')

    def curve(self, d, colour, width, op=None, fx=False):
        if fx and self.sil:
            return
        o = f' stroke-opacity="{op:.2f}"' if op is not None and op < 1 else ""
        self.out.append(f'<path d="{d}" fill="none" stroke="{self.paint(colour)}" stroke-width="{num(width)}"{o}/>')

    def limb(self, pts, width, colour, outline=True):
        """A rounded tube through pts with the dark cartoon outline around it."""
        if outline:
            self.line(pts, OUT, width + 2 * OW)
        self.line(pts, colour, width)

    def limb2(self, pts, widths, colours):
        """A two-segment tube with a different colour per segment (sleeve and skin, trouser and sock)."""
        a, b, c = pts
        self.line([a, b], OUT, widths[0] + 2 * OW)
        self.line([b, c], OUT, widths[1] + 2 * OW)
        self.line([b, c], colours[1], widths[1])
        self.line([a, b], colours[0], widths[0])

    def star(self, c, r, fill, angle=0.0, stroke=OUT, sw=2.0, fx=False):
        pts = []
        for i in range(10):
            rr = r if i % 2 == 0 else r * 0.45
            a = math.radians(angle + i * 36 - 90)
            pts.append((c[0] + rr * math.cos(a), c[1] + rr * math.sin(a)))
        self.poly(pts, fill, stroke, sw, fx=fx)

    def svg(self):
        return "".join(self.out)


# --- common face parts -----------------------------------------------------------------------------

def eye(p, c, rx, ry, mode="open", look=(1.0, 0.0), lid=0.0, angle=0.0, pupil=0.55, lid_colour=None, ow=2.2):
    """A cartoon eye. mode: open, closed (happy arc), squeeze (> shape), x (knocked out), wide."""
    if mode == "open" or mode == "wide":
        p.ellipse(c, rx, ry, "#ffffff", OUT, ow, angle)
        pr = rx * (pupil if mode == "open" else pupil * 0.75)
        pc = (c[0] + look[0] * (rx - pr) * 0.75, c[1] + look[1] * (ry - pr) * 0.75 + (ry * 0.1))
        p.ellipse(pc, pr, min(pr * 1.2, ry * 0.9), OUT, None, 0)
        p.circle((pc[0] + pr * 0.35, pc[1] - pr * 0.4), max(0.9, pr * 0.35), "#ffffff", None, 0, fx=True)
        if lid > 0 and lid_colour:
            # a heavy upper lid: the gloomy or sleepy look
            cut = c[1] - ry + 2 * ry * lid
            pts = []
            for j in range(13):
                a = math.pi + math.pi * j / 12.0
                x, y = c[0] + (rx + 0.6) * math.cos(a), c[1] + (ry + 0.6) * math.sin(a)
                pts.append((x, min(y, cut)))
            p.poly(pts, lid_colour, None, 0)
            half = rx * math.sqrt(max(0.0, 1 - ((cut - c[1]) / ry) ** 2))
            p.line([(c[0] - half, cut), (c[0] + half, cut)], OUT, 2.2)
    elif mode == "closed":
        d = f"M{pt((c[0] - rx, c[1] + ry * 0.2))} Q{pt((c[0], c[1] - ry * 1.1))} {pt((c[0] + rx, c[1] + ry * 0.2))}"
        p.curve(d, OUT, 2.6)
    elif mode == "squeeze":
        d = (f"M{pt((c[0] - rx * 0.9, c[1] - ry * 0.7))} L{pt((c[0] + rx * 0.6, c[1]))} "
             f"L{pt((c[0] - rx * 0.9, c[1] + ry * 0.7))}")
        p.curve(d, OUT, 2.6)
    elif mode == "squeeze_l":
        d = (f"M{pt((c[0] + rx * 0.9, c[1] - ry * 0.7))} L{pt((c[0] - rx * 0.6, c[1]))} "
             f"L{pt((c[0] + rx * 0.9, c[1] + ry * 0.7))}")
        p.curve(d, OUT, 2.6)
    elif mode == "x":
        k = min(rx, ry) * 0.85
        p.line([(c[0] - k, c[1] - k), (c[0] + k, c[1] + k)], OUT, 2.6)
        p.line([(c[0] - k, c[1] + k), (c[0] + k, c[1] - k)], OUT, 2.6)


def dust(p, c, r, op=0.55):
    """A soft puff of dust; left out of silhouettes."""
    p.circle(c, r, "#f3ead8", "#c9bca3", 1.5, op=op, fx=True)


def speed_lines(p, pts_list, op=0.6):
    for a, b in pts_list:
        p.line([a, b], "#ffffff", 2.4, op=op, fx=True)


def mouth(p, c, w, kind="smile", inner="#7a1f2b", tongue="#ff7a8a"):
    """Cartoon mouths: smile, open, grin, o, ouch, ko, flat, frown."""
    x, y = c
    h = w * 0.5
    if kind == "smile":
        p.curve(f"M{pt((x - h, y - h * 0.25))} Q{pt((x, y + h * 0.75))} {pt((x + h, y - h * 0.25))}", OUT, 2.4)
    elif kind == "flat":
        p.curve(f"M{pt((x - h * 0.8, y))} Q{pt((x, y + 0.6))} {pt((x + h * 0.8, y - 0.4))}", OUT, 2.3)
    elif kind == "frown":
        p.curve(f"M{pt((x - h * 0.7, y + h * 0.25))} Q{pt((x, y - h * 0.35))} {pt((x + h * 0.7, y + h * 0.25))}",
                OUT, 2.3)
    elif kind in ("open", "grin"):
        depth = h * (1.1 if kind == "open" else 0.85)
        top = y - h * 0.2
        d = f"M{pt((x - h, top))} Q{pt((x, top + depth * 1.9))} {pt((x + h, top))} Z"
        p.path(d, inner, OUT, 2.2)
        p.path(f"M{pt((x - h * 0.45, top + depth * 0.72))} Q{pt((x, top + depth * 0.35))} "
               f"{pt((x + h * 0.45, top + depth * 0.72))} Q{pt((x, top + depth * 1.05))} "
               f"{pt((x - h * 0.45, top + depth * 0.72))} Z", tongue, None, 0)
        if kind == "grin":
            p.path(f"M{pt((x - h * 0.85, top + 0.3))} L{pt((x + h * 0.85, top + 0.3))} "
                   f"L{pt((x + h * 0.7, top + depth * 0.35))} L{pt((x - h * 0.7, top + depth * 0.35))} Z",
                   "#ffffff", None, 0)
    elif kind == "o":
        p.ellipse((x, y), h * 0.45, h * 0.55, inner, OUT, 2.2)
    elif kind == "ouch":
        pts = []
        for i in range(7):
            pts.append((x - h + i * (2 * h / 6), y + (1.6 if i % 2 else -1.6)))
        p.line(pts, OUT, 2.3)
    elif kind == "ko":
        p.curve(f"M{pt((x - h, y))} Q{pt((x - h * 0.5, y - 2.2))} {pt((x, y))} T{pt((x + h, y))}", OUT, 2.3)
        p.path(f"M{pt((x + h * 0.05, y + 0.5))} Q{pt((x + h * 0.3, y + h * 1.1))} {pt((x + h * 0.65, y + 0.4))} Z",
               tongue, OUT, 1.8)


def shoe(p, ankle, angle, length, height, colour, sole="#ffffff", cap=None, lace=None):
    """A rounded cartoon shoe; the ankle is at the local origin, the sole `height` below it."""
    l, h = length, height
    p.begin(f"translate({pt(ankle)}) rotate({num(angle)})")
    d = (f"M{num(-6)} {num(h)} L{num(l)} {num(h)} Q{num(l + 4.5)} {num(h)} {num(l + 3)} {num(h - h * 0.75)} "
         f"Q{num(l * 0.75)} {num(-h * 0.55)} {num(l * 0.15)} {num(-h * 0.7)} L{num(-4)} {num(-h * 0.7)} "
         f"Q{num(-7.5)} {num(-h * 0.6)} {num(-7)} {num(h * 0.3)} Z")
    p.path(d, colour)
    if cap:
        p.path(f"M{num(l * 0.62)} {num(h - 1.2)} L{num(l + 1.6)} {num(h - 1.2)} Q{num(l + 2.6)} {num(h * 0.2)} "
               f"{num(l * 0.72)} {num(-h * 0.15)} Z", cap, None, 0)
    if lace:
        p.line([(l * 0.12, -h * 0.45), (l * 0.32, -h * 0.1)], lace, 1.6)
    p.line([(-5, h - 2.4), (l + 1, h - 2.4)], sole, 2.2)
    p.end()
