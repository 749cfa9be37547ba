"""Building blocks of the menu art: the SVG document, panels, candy buttons, ribbons and captions.

Imported by menus.py (run that one: `/usr/bin/python3 tools/art/menus.py`).
Every shape is flat colour or a simple gradient with a dark outline; depth comes from a darker "lip" under
each raised shape and from translucent offset shapes, never from filters, so rasterising stays cheap.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import palette as pal  # noqa: E402
import svgtext  # noqa: E402
import svgkit  # noqa: E402
from svgkit import attrs, num  # noqa: E402,F401

OUTLINE = pal.OUTLINE
STROKE = pal.OUTLINE_WIDTH
WHITE = pal.UI_TEXT
DARK_TEXT = pal.UI_TEXT_DARK

# Menu-only shades, kept here so the shared palette stays small.
CREAM = "#fff8ec"
CREAM_SHADE = "#f0e2c8"
LILAC = "#efe9ff"
LILAC_SHADE = "#cbbcf2"
LILAC_DEEP = "#9d8bd8"
PANEL_TOP = "#6a58a8"
PANEL_DEEP = "#2f2552"
DIM = "#140f26"
GOLD_LIGHT = "#fff0a0"
SKY_TOP = "#5ec4ff"
SKY_LOW = "#c9f1ff"

# Candy button colour sets: face top, face bottom, lip, pressed face top, pressed face bottom.
BUTTON_COLOURS = {
    "green": ("#8aea6e", pal.UI_GOOD, "#23863a", "#5fcf55", "#2f9f45"),
    "yellow": ("#ffe680", pal.UI_ACCENT, "#c97a10", "#ffd24a", "#e8a21c"),
    "orange": ("#ffc05c", "#ff9326", "#b8560d", "#ffa63d", "#e07414"),
    "blue": ("#79ccff", "#3f93f0", "#2456b0", "#4ba6f5", "#2f76d6"),
    "red": ("#ff8a84", pal.UI_BAD, "#a8263a", "#f26464", "#cc3a48"),
    "purple": ("#9c88e6", pal.UI_PANEL_LIGHT, pal.UI_PANEL, "#7d6bc8", "#4a3c80"),
    # the face of a control that cannot act now
    "grey": ("#cfcad9", "#a9a3b8", "#6f6984", "#bdb7c9", "#958fa6"),
}


class Doc(svgkit.SymbolDoc):
    """One art symbol: shared gradient definitions plus its frames, in order."""

    def __init__(self, symbol):
        super().__init__(symbol, id_prefix="g")


# ---------------------------------------------------------------- primitives

def rrect(x, y, w, h, r, fill, stroke=OUTLINE, sw=STROKE, **extra):
    r = max(0.0, min(r, w / 2, h / 2))
    return f'<rect {attrs(x=float(x), y=float(y), width=float(w), height=float(h), rx=float(r), fill=fill, stroke=stroke if sw else None, stroke_width=float(sw) if sw else None, **extra)}/>'


def circle(cx, cy, r, fill, stroke=OUTLINE, sw=STROKE, **extra):
    return f'<circle {attrs(cx=float(cx), cy=float(cy), r=float(r), fill=fill, stroke=stroke if sw else None, stroke_width=float(sw) if sw else None, **extra)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=OUTLINE, sw=STROKE, **extra):
    return f'<ellipse {attrs(cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), fill=fill, stroke=stroke if sw else None, stroke_width=float(sw) if sw else None, **extra)}/>'


def path(d, fill, stroke=OUTLINE, sw=STROKE, **extra):
    if sw:
        extra.setdefault("stroke_linejoin", "round")
        extra.setdefault("stroke_linecap", "round")
    return f'<path {attrs(d=d, fill=fill, stroke=stroke if sw else None, stroke_width=float(sw) if sw else None, **extra)}/>'


def poly(points, closed=True):
    d = "M" + " L".join(f"{num(x)} {num(y)}" for x, y in points)
    return d + ("Z" if closed else "")


def rounded_rect_path(x, y, w, h, radii):
    """Path of a rectangle with its own radius per corner: (top-left, top-right, bottom-right, bottom-left)."""
    tl, tr, br, bl = (max(0.0, min(r, w / 2, h / 2)) for r in radii)
    return (
        f"M{num(x + tl)} {num(y)}H{num(x + w - tr)}"
        + (f"A{num(tr)} {num(tr)} 0 0 1 {num(x + w)} {num(y + tr)}" if tr else "")
        + f"V{num(y + h - br)}"
        + (f"A{num(br)} {num(br)} 0 0 1 {num(x + w - br)} {num(y + h)}" if br else "")
        + f"H{num(x + bl)}"
        + (f"A{num(bl)} {num(bl)} 0 0 1 {num(x)} {num(y + h - bl)}" if bl else "")
        + f"V{num(y + tl)}"
        + (f"A{num(tl)} {num(tl)} 0 0 1 {num(x + tl)} {num(y)}" if tl else "")
        + "Z"
    )


def open_shape(x, y, w, h, r, fill, open_edge, sw=STROKE, stroke=OUTLINE, **rim_extra):
    """A rounded box that runs on past the frame's edge: filled up to that edge, outlined on its other sides.

    open_edge "left": square left side at x, right corners rounded (rows that come in from the screen edge);
    open_edge "bottom": square bottom at y + h, top corners rounded (tabs standing on a board).
    """
    n = num
    if open_edge == "left":
        fill_d = rounded_rect_path(x, y, w, h, (0, r, r, 0))
        rim = (f"M{n(x)} {n(y)}H{n(x + w - r)}A{n(r)} {n(r)} 0 0 1 {n(x + w)} {n(y + r)}V{n(y + h - r)}"
               f"A{n(r)} {n(r)} 0 0 1 {n(x + w - r)} {n(y + h)}H{n(x)}")
    elif open_edge == "bottom":
        fill_d = rounded_rect_path(x, y, w, h, (r, r, 0, 0))
        rim = (f"M{n(x)} {n(y + h)}V{n(y + r)}A{n(r)} {n(r)} 0 0 1 {n(x + r)} {n(y)}H{n(x + w - r)}"
               f"A{n(r)} {n(r)} 0 0 1 {n(x + w)} {n(y + r)}V{n(y + h)}")
    else:
        raise ValueError(open_edge)
    body = path(fill_d, fill, sw=0) if fill != "none" else ""
    return body + path(rim, "none", stroke=stroke, sw=sw, **rim_extra)


def group(body, dx=0, dy=0, scale=None):
    """Moves or scales a group. No group opacity here: it makes the rasteriser paint through a full-size
    offscreen layer; fade single shapes with fill-opacity or use a paler colour instead."""
    parts = []
    if dx or dy:
        parts.append(f"translate({num(dx)} {num(dy)})")
    if scale is not None:
        parts.append(f"scale({num(scale)})")
    transform = f' transform="{" ".join(parts)}"' if parts else ""
    return f"<g{transform}>{body}</g>"


# ---------------------------------------------------------------- text

def text(content, size, x, y, anchor="start", fill=WHITE, outline=OUTLINE, outline_width=None, shade=True,
         letter_spacing=0.0, max_width=None, middle=False):
    """A caption as outlines. y is the baseline, or the middle of the capitals when middle is true.

    Light captions get a dark rim (paint-order keeps the rim outside the letters) and a dark drop under them,
    the look of every caption in the game; pass outline=None for plain dark text on light panels.
    """
    if max_width is not None:
        size = svgtext.fit_size(content, size, max_width, letter_spacing)
    if middle:
        y = svgtext.baseline_for_middle(y, size)
    d, _ = svgtext.text_path(content, size, x, y, anchor, letter_spacing)
    if outline is None:
        return path(d, fill, sw=0)
    width = outline_width if outline_width is not None else max(3.0, size * 0.2)
    out = []
    if shade:
        drop = max(1.5, size * 0.07)
        d2, _ = svgtext.text_path(content, size, x, y + drop, anchor, letter_spacing)
        out.append(path(d2, outline, stroke=outline, sw=width))
    out.append(path(d, fill, stroke=outline, sw=width, paint_order="stroke"))
    return "".join(out)


def text_width(content, size, letter_spacing=0.0, max_width=None):
    if max_width is not None:
        size = svgtext.fit_size(content, size, max_width, letter_spacing)
    return svgtext.measure(content, size, letter_spacing)


# ---------------------------------------------------------------- compound shapes

def shadow(x, y, w, h, r, dy=7, alpha=0.28):
    return rrect(x, y + dy, w, h, r, "#000000", sw=0, fill_opacity=alpha)


def panel(doc, x, y, w, h, r=26, top=PANEL_TOP, bottom=pal.UI_PANEL, rim=True, drop=8):
    """The purple popup board: drop shadow, outlined body, a thin light rim inside the outline."""
    out = [shadow(x, y, w, h, r, dy=drop)]
    out.append(rrect(x, y, w, h, r, doc.linear([(0, top), (1, bottom)])))
    if rim:
        out.append(rrect(x + 6, y + 6, w - 12, h - 12, r - 5, "none", stroke="#ffffff", sw=2, stroke_opacity=0.22))
    return "".join(out)


def well(doc, x, y, w, h, r=14, fill=None, light=LILAC, deep=LILAC_SHADE, sw=2.5):
    """A recessed light area on a panel, where labels and values sit; its top inner edge is shaded."""
    face = fill or doc.linear([(0, deep), (0.18, light), (1, light)])
    return rrect(x, y, w, h, r, face, sw=sw)


def ribbon(doc, cx, cy, w, caption, size=30, colour=("#ff8d7a", "#ee4a5c", "#a8263a")):
    """A title banner: folded tails behind, the band in front, caption in white with a dark rim."""
    top, bottom, fold = colour
    h = size * 1.55
    x0, y0 = cx - w / 2, cy - h / 2
    tail = h * 0.7
    out = []
    for side in (-1, 1):
        edge = cx + side * w / 2
        tx = edge + side * tail * 0.9
        pts = [(edge - side * 10, y0 + 12), (tx, y0 + 12), (tx - side * tail * 0.35, y0 + 12 + h * 0.45),
               (tx, y0 + 12 + h * 0.9), (edge - side * 10, y0 + 12 + h * 0.9)]
        out.append(path(poly(pts), bottom))
        fold_pts = [(edge - side * 2, y0 + h - 2), (edge + side * 14, y0 + h + 10), (edge + side * 14, y0 + h - 2)]
        out.append(path(poly(fold_pts), fold))
    out.append(rrect(x0, y0, w, h, 12, doc.linear([(0, top), (1, bottom)])))
    out.append(rrect(x0 + 8, y0 + 5, w - 16, h * 0.32, 8, "#ffffff", sw=0, fill_opacity=0.3))
    out.append(text(caption, size, cx, cy, anchor="middle", middle=True, max_width=w - 30))
    return "".join(out)


def candy_button(doc, w, h, colour, caption=None, size=24, icon=None, icon_size=None, pressed=False,
                 lip=6, radius=None, caption_colour=WHITE, gap=8):
    """A raised, outlined button filling a w x h frame: face on a darker lip; pressed pushes the face down.

    icon is a function (cx, cy, s) -> svg drawn left of the caption (or alone when caption is None).
    """
    top, bottom, lip_colour, ptop, pbottom = BUTTON_COLOURS[colour]
    fx, fy, fw = 2.0, 2.0, w - 4.0
    fh = h - 4.0 - lip
    r = radius if radius is not None else min(18.0, fh / 2)
    press = lip - 2 if pressed else 0
    out = [rrect(fx, fy + lip, fw, fh, r, lip_colour)]
    face = doc.linear([(0, ptop), (1, pbottom)]) if pressed else doc.linear([(0, top), (1, bottom)])
    out.append(rrect(fx, fy + press, fw, fh, r, face))
    gloss_alpha = 0.22 if pressed else 0.38
    out.append(rrect(fx + 7, fy + press + 4, fw - 14, fh * 0.36, max(3.0, r - 6), "#ffffff", sw=0,
                     fill_opacity=gloss_alpha))
    out.append(content_row(fx + fw / 2, fy + press + fh / 2 + 1, caption, size, icon, icon_size, fw - 22,
                           caption_colour, gap))
    return "".join(out)


def content_row(cx, cy, caption, size, icon, icon_size, max_width, caption_colour=WHITE, gap=8):
    """Icon and caption side by side, centred together on (cx, cy)."""
    s = icon_size or size * 1.25
    cap_w = 0.0
    if caption:
        cap_size = svgtext.fit_size(caption, size, max_width - ((s + gap) if icon else 0))
        cap_w = svgtext.measure(caption, cap_size)
    total = cap_w + ((s + (gap if caption else 0)) if icon else 0)
    x = cx - total / 2
    out = []
    if icon:
        out.append(icon(x + s / 2, cy, s))
        x += s + gap
    if caption:
        out.append(text(caption, cap_size, x, cy, middle=True, fill=caption_colour))
    return "".join(out)


def round_button(doc, size, colour, icon, icon_size=None, pressed=False, lip=5):
    """A round raised button (close, settings) filling a size x size frame."""
    top, bottom, lip_colour, ptop, pbottom = BUTTON_COLOURS[colour]
    r = (size - 4 - lip) / 2
    cx = size / 2
    cy = 2 + r
    press = lip - 2 if pressed else 0
    out = [circle(cx, cy + lip, r, lip_colour)]
    face = doc.linear([(0, ptop), (1, pbottom)]) if pressed else doc.linear([(0, top), (1, bottom)])
    out.append(circle(cx, cy + press, r, face))
    out.append(ellipse(cx, cy + press - r * 0.45, r * 0.62, r * 0.3, "#ffffff", sw=0, fill_opacity=0.35))
    out.append(icon(cx, cy + press, icon_size or r * 1.15))
    return "".join(out)


def dim(width=800, height=480, alpha=0.55):
    return f'<rect width="{width}" height="{height}" fill="{DIM}" fill-opacity="{num(alpha)}"/>'


# ---------------------------------------------------------------- icons (centre cx, cy; box s)

def _white(d, sw=None, s=20):
    return path(d, WHITE, sw=sw if sw is not None else max(2.5, s * 0.12), paint_order="stroke")


def icon_close(cx, cy, s):
    a = s * 0.3
    d = f"M{num(cx - a)} {num(cy - a)}L{num(cx + a)} {num(cy + a)}M{num(cx + a)} {num(cy - a)}L{num(cx - a)} {num(cy + a)}"
    return path(d, "none", stroke=OUTLINE, sw=s * 0.36) + path(d, "none", stroke=WHITE, sw=s * 0.2)


def icon_check(cx, cy, s, colour=WHITE):
    d = (f"M{num(cx - s * 0.34)} {num(cy + s * 0.02)}L{num(cx - s * 0.1)} {num(cy + s * 0.27)}"
         f"L{num(cx + s * 0.36)} {num(cy - s * 0.28)}")
    return path(d, "none", stroke=OUTLINE, sw=s * 0.32) + path(d, "none", stroke=colour, sw=s * 0.17)


def icon_play(cx, cy, s):
    a = s * 0.36
    pts = [(cx - a * 0.8, cy - a), (cx + a, cy), (cx - a * 0.8, cy + a)]
    return _white(poly(pts), s=s)


def icon_arrow_right(cx, cy, s):
    a = s * 0.44
    pts = [(cx - a, cy - a * 0.3), (cx - a * 0.05, cy - a * 0.3), (cx - a * 0.05, cy - a * 0.85), (cx + a, cy),
           (cx - a * 0.05, cy + a * 0.85), (cx - a * 0.05, cy + a * 0.3), (cx - a, cy + a * 0.3)]
    return _white(poly(pts), s=s)


def icon_home(cx, cy, s):
    a = s * 0.4
    pts = [(cx, cy - a), (cx + a, cy - a * 0.05), (cx + a * 0.7, cy - a * 0.05), (cx + a * 0.7, cy + a * 0.8),
           (cx + a * 0.22, cy + a * 0.8), (cx + a * 0.22, cy + a * 0.3), (cx - a * 0.22, cy + a * 0.3),
           (cx - a * 0.22, cy + a * 0.8), (cx - a * 0.7, cy + a * 0.8), (cx - a * 0.7, cy - a * 0.05),
           (cx - a, cy - a * 0.05)]
    return _white(poly(pts), s=s)


def icon_replay(cx, cy, s):
    r = s * 0.3
    start = math.radians(-60)
    end = math.radians(200)
    x1, y1 = cx + r * math.cos(start), cy + r * math.sin(start)
    x2, y2 = cx + r * math.cos(end), cy + r * math.sin(end)
    arc = f"M{num(x1)} {num(y1)}A{num(r)} {num(r)} 0 1 1 {num(x2)} {num(y2)}"
    head_x, head_y = x1, y1
    a = s * 0.2
    head = poly([(head_x + a * 0.9, head_y - a * 0.5), (head_x + a * 0.3, head_y + a * 0.9),
                 (head_x - a * 0.8, head_y - a * 0.2)])
    return (path(arc, "none", stroke=OUTLINE, sw=s * 0.3) + path(head, OUTLINE, sw=s * 0.12)
            + path(arc, "none", stroke=WHITE, sw=s * 0.15) + path(head, WHITE, sw=0))


def icon_gear(cx, cy, s, fill=WHITE):
    teeth = 8
    r_out, r_in = s * 0.46, s * 0.34
    pts = []
    for i in range(teeth * 4):
        angle = (i / (teeth * 4)) * 2 * math.pi
        radius = r_out if (i % 4) in (1, 2) else r_in
        pts.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    hole = s * 0.14
    d = poly(pts) + (f"M{num(cx + hole)} {num(cy)}A{num(hole)} {num(hole)} 0 1 0 {num(cx - hole)} {num(cy)}"
                     f"A{num(hole)} {num(hole)} 0 1 0 {num(cx + hole)} {num(cy)}Z")
    return path(d, fill, sw=max(2.5, s * 0.08), fill_rule="evenodd", paint_order="stroke")


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90):
    pts = []
    for i in range(n * 2):
        angle = math.radians(rotation + i * 180 / n)
        radius = r_out if i % 2 == 0 else r_in
        pts.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return pts


def icon_star(cx, cy, s, fill=pal.UI_ACCENT, sw=None, **extra):
    return path(poly(star_points(cx, cy, s * 0.5, s * 0.23)), fill, sw=sw if sw is not None else max(2.0, s * 0.08),
                **extra)


def icon_sparkle(cx, cy, s, fill=WHITE, sw=0):
    pts = star_points(cx, cy, s * 0.5, s * 0.13, n=4)
    return path(poly(pts), fill, sw=sw)


def icon_trophy(cx, cy, s, fill=pal.UI_ACCENT, outline=OUTLINE, shine=True):
    a = s * 0.5
    cup = (f"M{num(cx - a * 0.62)} {num(cy - a * 0.8)}H{num(cx + a * 0.62)}V{num(cy - a * 0.3)}"
           f"C{num(cx + a * 0.62)} {num(cy + a * 0.2)} {num(cx + a * 0.3)} {num(cy + a * 0.32)} {num(cx)} {num(cy + a * 0.32)}"
           f"C{num(cx - a * 0.3)} {num(cy + a * 0.32)} {num(cx - a * 0.62)} {num(cy + a * 0.2)} {num(cx - a * 0.62)} {num(cy - a * 0.3)}Z")
    handles = (f"M{num(cx - a * 0.6)} {num(cy - a * 0.62)}C{num(cx - a * 1.05)} {num(cy - a * 0.62)} {num(cx - a * 1.0)} {num(cy + a * 0.02)} {num(cx - a * 0.45)} {num(cy)}"
               f"M{num(cx + a * 0.6)} {num(cy - a * 0.62)}C{num(cx + a * 1.05)} {num(cy - a * 0.62)} {num(cx + a * 1.0)} {num(cy + a * 0.02)} {num(cx + a * 0.45)} {num(cy)}")
    stem = poly([(cx - a * 0.14, cy + a * 0.3), (cx + a * 0.14, cy + a * 0.3), (cx + a * 0.2, cy + a * 0.62),
                 (cx - a * 0.2, cy + a * 0.62)])
    base = rounded_rect_path(cx - a * 0.5, cy + a * 0.6, a, a * 0.3, (3, 3, 3, 3))
    sw = min(4.0, max(2.0, s * 0.08))
    out = (path(handles, "none", stroke=outline, sw=sw * 2.6) + path(handles, "none", stroke=fill, sw=sw)
           + path(stem, fill, stroke=outline, sw=sw) + path(base, fill, stroke=outline, sw=sw)
           + path(cup, fill, stroke=outline, sw=sw))
    if shine:
        out += path(f"M{num(cx - a * 0.35)} {num(cy - a * 0.6)}V{num(cy - a * 0.25)}", "none", stroke="#ffffff",
                    sw=sw, stroke_opacity=0.7)
    return out


def icon_crown(cx, cy, s, fill=pal.UI_ACCENT):
    a = s * 0.5
    pts = [(cx - a * 0.9, cy + a * 0.55), (cx - a * 0.95, cy - a * 0.45), (cx - a * 0.45, cy - a * 0.02),
           (cx, cy - a * 0.7), (cx + a * 0.45, cy - a * 0.02), (cx + a * 0.95, cy - a * 0.45),
           (cx + a * 0.9, cy + a * 0.55)]
    sw = max(2.0, s * 0.08)
    return (path(poly(pts), fill, sw=sw) + circle(cx, cy - a * 0.78, a * 0.13, fill, sw=sw * 0.8)
            + circle(cx - a * 0.98, cy - a * 0.55, a * 0.12, fill, sw=sw * 0.8)
            + circle(cx + a * 0.98, cy - a * 0.55, a * 0.12, fill, sw=sw * 0.8)
            + circle(cx, cy + a * 0.2, a * 0.14, pal.POINT_3, sw=sw * 0.7))


def icon_coin(cx, cy, s):
    """The QuibPowa coin: gold disc, darker rim, a bold Q."""
    r = s * 0.5
    sw = max(2.0, s * 0.08)
    out = [circle(cx, cy, r, pal.COIN_SHADE, sw=sw), circle(cx, cy - r * 0.08, r * 0.8, pal.COIN, sw=0)]
    out.append(text("Q", s * 0.62, cx, cy - r * 0.06, anchor="middle", middle=True, fill=pal.COIN_SHADE,
                    outline=None))
    out.append(ellipse(cx - r * 0.38, cy - r * 0.45, r * 0.2, r * 0.12, "#ffffff", sw=0, fill_opacity=0.75))
    return "".join(out)


def icon_lock(cx, cy, s, fill=pal.UI_ACCENT):
    a = s * 0.5
    sw = max(2.0, s * 0.08)
    shackle = f"M{num(cx - a * 0.42)} {num(cy - a * 0.05)}V{num(cy - a * 0.4)}A{num(a * 0.42)} {num(a * 0.42)} 0 0 1 {num(cx + a * 0.42)} {num(cy - a * 0.4)}V{num(cy - a * 0.05)}"
    body = rounded_rect_path(cx - a * 0.7, cy - a * 0.1, a * 1.4, a * 1.0, (5, 5, 5, 5))
    hole = circle(cx, cy + a * 0.32, a * 0.13, OUTLINE, sw=0)
    return (path(shackle, "none", stroke=OUTLINE, sw=a * 0.42) + path(shackle, "none", stroke="#d8dbe6", sw=a * 0.22)
            + path(body, fill, sw=sw) + hole)


def icon_speaker(cx, cy, s, fill=WHITE):
    a = s * 0.5
    sw = max(2.0, s * 0.08)
    body = poly([(cx - a * 0.85, cy - a * 0.3), (cx - a * 0.45, cy - a * 0.3), (cx + a * 0.05, cy - a * 0.75),
                 (cx + a * 0.05, cy + a * 0.75), (cx - a * 0.45, cy + a * 0.3), (cx - a * 0.85, cy + a * 0.3)])
    waves = (f"M{num(cx + a * 0.35)} {num(cy - a * 0.32)}Q{num(cx + a * 0.55)} {num(cy)} {num(cx + a * 0.35)} {num(cy + a * 0.32)}"
             f"M{num(cx + a * 0.6)} {num(cy - a * 0.6)}Q{num(cx + a * 0.98)} {num(cy)} {num(cx + a * 0.6)} {num(cy + a * 0.6)}")
    return (path(body, fill, sw=sw) + path(waves, "none", stroke=OUTLINE, sw=sw * 2.6)
            + path(waves, "none", stroke=fill, sw=sw))


def icon_note(cx, cy, s, fill=WHITE):
    a = s * 0.5
    sw = max(2.0, s * 0.08)
    beam = poly([(cx - a * 0.35, cy - a * 0.5), (cx + a * 0.75, cy - a * 0.8), (cx + a * 0.75, cy - a * 0.45),
                 (cx - a * 0.35, cy - a * 0.15)])
    stems = (f"M{num(cx - a * 0.35)} {num(cy - a * 0.4)}V{num(cy + a * 0.5)}"
             f"M{num(cx + a * 0.75)} {num(cy - a * 0.7)}V{num(cy + a * 0.3)}")
    return (path(stems, "none", stroke=OUTLINE, sw=sw * 2.6) + path(beam, fill, sw=sw)
            + path(stems, "none", stroke=fill, sw=sw)
            + ellipse(cx - a * 0.55, cy + a * 0.55, a * 0.3, a * 0.22, fill, sw=sw)
            + ellipse(cx + a * 0.55, cy + a * 0.35, a * 0.3, a * 0.22, fill, sw=sw))


def icon_picture(cx, cy, s):
    a = s * 0.5
    sw = max(2.0, s * 0.08)
    frame = rounded_rect_path(cx - a * 0.95, cy - a * 0.72, a * 1.9, a * 1.44, (5, 5, 5, 5))
    hills = poly([(cx - a * 0.9, cy + a * 0.66), (cx - a * 0.9, cy + a * 0.3), (cx - a * 0.35, cy - a * 0.25),
                  (cx + a * 0.1, cy + a * 0.2), (cx + a * 0.4, cy - a * 0.05), (cx + a * 0.9, cy + a * 0.42),
                  (cx + a * 0.9, cy + a * 0.66)])
    return (path(frame, pal.FOREST_SKY, sw=sw) + path(hills, pal.FOREST_HILL_NEAR, sw=sw * 0.7)
            + circle(cx + a * 0.45, cy - a * 0.38, a * 0.17, pal.UI_ACCENT, sw=sw * 0.7))


def icon_effects(cx, cy, s):
    a = s * 0.5
    return (path(poly(star_points(cx - a * 0.15, cy + a * 0.1, a * 0.85, a * 0.25, n=4)), pal.UI_ACCENT,
                 sw=max(2.0, s * 0.08))
            + path(poly(star_points(cx + a * 0.62, cy - a * 0.55, a * 0.4, a * 0.12, n=4)), pal.POINT_3,
                   sw=max(1.5, s * 0.06)))


def icon_globe(cx, cy, s, fill=pal.POINT_1):
    r = s * 0.46
    sw = max(2.0, s * 0.08)
    lines = (f"M{num(cx - r)} {num(cy)}H{num(cx + r)}"
             f"M{num(cx)} {num(cy - r)}C{num(cx - r * 0.75)} {num(cy - r * 0.5)} {num(cx - r * 0.75)} {num(cy + r * 0.5)} {num(cx)} {num(cy + r)}"
             f"M{num(cx)} {num(cy - r)}C{num(cx + r * 0.75)} {num(cy - r * 0.5)} {num(cx + r * 0.75)} {num(cy + r * 0.5)} {num(cx)} {num(cy + r)}"
             f"M{num(cx - r * 0.85)} {num(cy - r * 0.5)}H{num(cx + r * 0.85)}M{num(cx - r * 0.85)} {num(cy + r * 0.5)}H{num(cx + r * 0.85)}")
    return circle(cx, cy, r, fill, sw=sw) + path(lines, "none", stroke=OUTLINE, sw=sw * 0.6)


def icon_podium(cx, cy, s, fill=pal.UI_ACCENT):
    a = s * 0.5
    sw = max(2.0, s * 0.08)
    steps = poly([(cx - a * 0.95, cy + a * 0.7), (cx - a * 0.95, cy + a * 0.05), (cx - a * 0.32, cy + a * 0.05),
                   (cx - a * 0.32, cy - a * 0.45), (cx + a * 0.32, cy - a * 0.45), (cx + a * 0.32, cy - a * 0.1),
                   (cx + a * 0.95, cy - a * 0.1), (cx + a * 0.95, cy + a * 0.7)])
    return path(steps, fill, sw=sw) + icon_star(cx, cy - a * 0.78, a * 0.62, fill=WHITE, sw=sw * 0.7)


def keycap(doc, x, y, w, h, caption, size=22, icon=None):
    """A keyboard key seen from above: light cap on a darker base."""
    out = [rrect(x, y + 6, w, h, 10, "#9d93b8")]
    out.append(rrect(x, y, w, h, 10, doc.linear([(0, "#ffffff"), (1, "#e4def2")])))
    out.append(rrect(x + 5, y + 4, w - 10, h - 12, 7, "none", stroke="#000000", sw=1.5, stroke_opacity=0.08))
    if icon:
        out.append(icon(x + w / 2, y + h / 2 - 1, min(w, h) * 0.55))
    if caption:
        out.append(text(caption, size, x + w / 2, y + h / 2 - 1, anchor="middle", middle=True, fill=DARK_TEXT,
                        outline=None, max_width=w - 14))
    return "".join(out)


def arrow_glyph(direction):
    """A dark arrow for key caps, pointing up or down."""
    def draw(cx, cy, s):
        a = s * 0.45
        sign = -1 if direction == "up" else 1
        pts = [(cx, cy + sign * a), (cx + a * 0.85, cy), (cx + a * 0.32, cy), (cx + a * 0.32, cy - sign * a * 0.9),
               (cx - a * 0.32, cy - sign * a * 0.9), (cx - a * 0.32, cy), (cx - a * 0.85, cy)]
        return path(poly(pts), DARK_TEXT, sw=0)
    return draw
