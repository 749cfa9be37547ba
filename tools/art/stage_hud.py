"""The run's heads-up display (touch buttons, power bar, health bar, score caption) and the start image.

Built by stages.py. Places the game puts these at (so the sizes fit together):
- jump button at (0, 360) and slide button at (800 - width, 360): 120 x 120, filling the corners to the
  canvas's bottom edge;
- power bar at (10, 10), 212 x 32, above the health bar at (10, 46);
- health bar: background (10, 46) and decoration (10, 46), highlight (10, 45), fill (41, 56). The fill is
  120 x 16 and is stretched to health x 120 / max health, so it is uniform along its length and full health
  shows it at its own size; the background's slot and the highlight's rim are drawn around that rectangle;
- score caption at (660, 12), 130 x 28: the points label sits on a dark plate directly under it at (660, 38);
- the run's effects (MEDIA_RunEffects): the power-mode aura behind the hero, the crash flash laid over the
  health bar at (10, 46), plain swatches the game stretches over the canvas (each stage's sky, shown behind a
  stage change, and the black that dims the screen under a popup), and the plate under the points.
"""

import math
import random

import palette as pal
from stage_svg import (OUTLINE, Doc, caption, circle, ellipse, group, line, mix, num, path, polygon, rect, rect_d,
                       shade, sparkle, star_points, text_d, tint, translate)
import stage_forest
import stage_items

BUTTON = (120, 120)
POWER = (212, 32)
HP_BG = (172, 36)
HP_DECOR = (40, 36)
HP_FILL = (120, 16)
SCORE = (130, 28)
START = (800, 480)

# where the fill sits inside the background (its place on screen minus the background's)
FILL_AT = (41 - 10, 56 - 46)
HIGHLIGHT_SHIFT = 46 - 45         # the highlight is placed one unit higher than the background

JUMP_FACE = ("#ffe680", pal.UI_ACCENT, "#c97a10", "#ffd24a", "#e8a21c")
SLIDE_FACE = ("#79ccff", "#3f93f0", "#2456b0", "#4ba6f5", "#2f76d6")


def touch_button(doc, colours, icon, pressed):
    top, bottom, lip, ptop, pbottom = colours
    cx, r = 60, 50
    face_y = 63 if pressed else 57
    out = [ellipse(cx, 66, r + 1, r + 1, lip, OUTLINE, 3)]
    face = doc.linear([(0, ptop), (1, pbottom)]) if pressed else doc.linear([(0, top), (1, bottom)])
    out.append(circle(cx, face_y, r, face, OUTLINE, 3))
    out.append(ellipse(cx, face_y - 24, 32, 14, "#ffffff", None, 0, opacity=0.22 if pressed else 0.38))
    out.append(icon(cx, face_y + 2))
    # a little translucency keeps obstacles readable when they pass behind the corner buttons
    return group("".join(out), opacity=0.92)


def icon_jump(cx, cy):
    d = (f"M{cx} {cy - 30}L{cx + 26} {cy - 2}L{cx + 11} {cy - 2}L{cx + 11} {cy + 24}L{cx - 11} {cy + 24}"
         f"L{cx - 11} {cy - 2}L{cx - 26} {cy - 2}Z")
    return (path(d, OUTLINE, OUTLINE, 8) + path(d, "#ffffff", None, 0)
            + path(f"M{cx - 6} {cy + 4}L{cx - 6} {cy + 18}", "none", "#e8eef8", 3))


def icon_slide(cx, cy):
    d = (f"M{cx - 24} {cy - 26}L{cx - 8} {cy - 26}L{cx - 8} {cy + 2}L{cx + 6} {cy + 2}L{cx + 6} {cy - 12}"
         f"L{cx + 30} {cy + 10}L{cx + 6} {cy + 32}L{cx + 6} {cy + 18}L{cx - 24} {cy + 18}Z")
    return (path(d, OUTLINE, OUTLINE, 8) + path(d, "#ffffff", None, 0)
            + line(cx - 36, cy + 26, cx - 20, cy + 26, "#ffffff", 3, opacity=0.8)
            + line(cx - 32, cy + 33, cx - 12, cy + 33, "#ffffff", 3, opacity=0.6))


def buttons():
    docs = []
    for symbol, colours, icon in (("MEDIA_BtnJump", JUMP_FACE, icon_jump), ("MEDIA_BtnSlide", SLIDE_FACE, icon_slide)):
        doc = Doc(symbol)
        for pressed in (False, True):
            doc.frame(*BUTTON, touch_button(doc, colours, icon, pressed))
        docs.append(doc)
    return docs


def mini_coin(doc, cx, cy, r):
    face = doc.radial([(0, tint(pal.COIN, 0.55)), (0.6, pal.COIN), (1, pal.COIN_SHADE)], 0.4, 0.35, 0.75)
    q = text_d("Q", r * 1.2, cx, cy + r * 0.43, "middle")
    return (circle(cx, cy + 1.5, r, pal.COIN_SHADE, OUTLINE, 2.5) + circle(cx, cy, r, face, OUTLINE, 2.5)
            + path(q, shade(pal.COIN_SHADE, 0.2), None, 0)
            + path(f"M{num(cx - r * 0.65)} {num(cy - r * 0.3)}A{num(r * 0.7)} {num(r * 0.7)} 0 0 1 {num(cx - r * 0.15)} {num(cy - r * 0.72)}",
                   "none", "#ffffff", 2, opacity=0.85))


def power_bar():
    """Eight slots that fill with gold as QuibPowa coins come in; frame k shows k of them full."""
    doc = Doc("MEDIA_QuibPower")
    w, h = POWER
    track = doc.linear([(0, pal.UI_PANEL_LIGHT), (1, pal.UI_PANEL)])
    for k in range(8):
        out = [rect(16, 4, w - 18, h - 8, track, OUTLINE, 3, r=12)]
        full = [38 + i * 21 for i in range(k)]
        empty = [38 + i * 21 for i in range(k, 8)]
        if full:   # the pips share one path per paint, which keeps every frame a handful of elements
            out.append(path("".join(rounded_d(x, 9, x + 17, 23, 5) for x in full), pal.COIN, OUTLINE, 2))
            out.append(path("".join(rect_d(x + 3, 18, 11, 3) for x in full), pal.COIN_SHADE, None, 0))
            out.append(path("".join(rounded_d(x + 3, 11, x + 11, 14, 1.5) for x in full), "#ffffff", None, 0,
                            opacity=0.75))
        if empty:
            out.append(path("".join(rounded_d(x, 9, x + 17, 23, 5) for x in empty), "#1d1733",
                            mix(OUTLINE, pal.UI_PANEL_LIGHT, 0.5), 1.5, fill_opacity=0.75))
        if k == 7:
            out.append(sparkle(38 + 7 * 21 + 8.5, 16, 6, "#fff3a8", 0.9))
        out.append(mini_coin(doc, 16, 15, 13))
        doc.frame(w, h, "".join(out))
    return doc


TROUGH = [(0, pal.UI_PANEL_LIGHT), (1, pal.UI_PANEL)]


def rounded_d(x0, y0, x1, y1, r):
    return (f"M{num(x0 + r)} {num(y0)}H{num(x1 - r)}A{num(r)} {num(r)} 0 0 1 {num(x1)} {num(y0 + r)}V{num(y1 - r)}"
            f"A{num(r)} {num(r)} 0 0 1 {num(x1 - r)} {num(y1)}H{num(x0 + r)}A{num(r)} {num(r)} 0 0 1 {num(x0)} {num(y1 - r)}"
            f"V{num(y0 + r)}A{num(r)} {num(r)} 0 0 1 {num(x0 + r)} {num(y0)}Z")


def hp_bar():
    doc = Doc("MEDIA_HpBar")
    fx, fy = FILL_AT
    fw, fh = HP_FILL
    trough = doc.linear(TROUGH, user=(0, 3, 0, 33))
    # 0: the frame with its dark slot
    bg = [rect(22, 3, 136, 30, trough, OUTLINE, 3, r=13),
          rect(fx - 2, fy - 2, fw + 4, fh + 4, "#1d1733", None, 0, r=7)]
    doc.frame(*HP_BG, "".join(bg))
    # 1: the highlight drawn over the fill: a rim that rounds off the fill's corners, a gloss line, a sheen
    hx, hy = fx, fy + HIGHLIGHT_SHIFT
    # the rim is the trough's own inner face (same gradient, same place) with the slot cut out of it
    tx0, ty0, tx1, ty1, tr = 23.5, 4.5 + HIGHLIGHT_SHIFT, 156.5, 31.5 + HIGHLIGHT_SHIFT, 11.5
    rim = (rounded_d(tx0, ty0, tx1, ty1, tr) + rounded_d(hx, hy, hx + fw, hy + fh, 6))
    hl = [path(rim, doc.linear(TROUGH, user=(0, 3 + HIGHLIGHT_SHIFT, 0, 33 + HIGHLIGHT_SHIFT)), None, 0,
               fill_rule="evenodd"),
          rect(hx, hy, fw, fh, "none", OUTLINE, 2, r=6),
          rect(hx + 6, hy + 2.5, fw - 12, 3.5, "#ffffff", None, 0, r=1.75, opacity=0.5),
          rect(hx + 6, hy + fh - 4, fw - 12, 2, "#000000", None, 0, r=1, opacity=0.15)]
    doc.frame(*HP_BG, "".join(hl))
    # 2: the badge at the bar's start
    badge = [circle(18, 18, 16, doc.linear([(0, "#ffffff"), (1, "#f0e2ff")]), OUTLINE, 3),
             path(stage_items.HEART_D, pal.HEALTH, OUTLINE, 4.5, transform="translate(6 6.5) scale(0.5)"),
             ellipse(13.5, 12.5, 2.5, 1.6, "#ffffff", None, 0, opacity=0.85, transform="rotate(-30 13.5 12.5)")]
    doc.frame(*HP_DECOR, "".join(badge))
    # 3: the fill, even along its length so that stretching it never distorts it
    fill = doc.linear([(0, "#ff9aa0"), (0.35, pal.HEALTH), (1, shade(pal.HEALTH, 0.3))])
    doc.frame(fw, fh, rect(0, 0, fw, fh, fill, None, 0) + rect(0, fh - 4, fw, 4, "#000000", None, 0, opacity=0.12))
    return doc


def score_caption():
    doc = Doc("MEDIA_UI_DATA")
    w, h = SCORE
    out = [rect(1.5, 1.5, w - 3, h - 3, doc.linear([(0, pal.UI_PANEL_LIGHT), (1, pal.UI_PANEL)]), OUTLINE, 3, r=12.5),
           rect(8, 4.5, w - 30, 5, "#ffffff", None, 0, r=2.5, opacity=0.2),
           path(_star_d(16, 14.5, 9.5, 4.4), pal.UI_ACCENT,
                OUTLINE, 2),
           caption("SCORE", 15, 74, 20, "middle", "#ffffff", OUTLINE, 3.5, spacing=1.0, shadow=False)]
    doc.frame(w, h, "".join(out))
    return doc


def _star_d(cx, cy, ro, ri):
    pts = star_points(cx, cy, ro, ri)
    return "M" + "L".join(f"{num(x)} {num(y)}" for x, y in pts) + "Z"


# ---------------------------------------------------------------- start image

def start_image():
    doc = Doc("MEDIA_BgStart")
    w, h = START
    out = [rect(0, 0, w, h, doc.linear([(0, "#4fb8f5"), (0.6, "#a6e4ff"), (1, "#e4f8ff")]), None, 0)]
    # sunburst behind the title
    cx, cy = 400, 190
    for i in range(18):
        a0 = 2 * math.pi * i / 18
        a1 = a0 + math.pi / 18
        out.append(polygon([(cx, cy), (cx + math.cos(a0) * 900, cy + math.sin(a0) * 900),
                            (cx + math.cos(a1) * 900, cy + math.sin(a1) * 900)], "#ffffff", None, 0, opacity=0.13))
    for r, a in ((170, 0.18), (120, 0.22)):
        out.append(circle(cx, cy, r, "#fff8d0", None, 0, opacity=a))
    for x, y, s in ((110, 80, 1.1), (700, 60, 0.9), (610, 150, 0.6), (190, 170, 0.7)):
        out.append(stage_forest.cloud(x, y, s))
    # hills, the forest on the left, the office tower on the right
    out.append(path("M-10 360C80 300 170 310 260 340S420 300 520 330S700 290 810 320L810 480L-10 480Z",
                    doc.linear([(0, tint(pal.FOREST_HILL_FAR, 0.3)), (1, pal.FOREST_HILL_FAR)]), OUTLINE, 3))
    out.append(office_tower(doc, 640, 392))
    for x, y, s in ((40, 400, 1.25), (120, 404, 1.0), (205, 402, 1.15)):
        out.append(group("".join(p["svg"] for p in stage_forest.mid_tree_parts()),
                         transform=f"translate({num(x - 40 * s)} {num(y - 96 * s)}) scale({num(s)})"))
    for x, y, s in ((90, 408, 1.0), (265, 406, 0.9), (520, 410, 0.85)):
        out.append(group("".join(p["svg"] for p in stage_forest.small_tree_parts()),
                         transform=f"translate({num(x - 32 * s)} {num(y - 71 * s)}) scale({num(s)})"))
    out.append(path("M-10 400C120 384 260 392 400 398S660 386 810 396L810 480L-10 480Z",
                    doc.linear([(0, "#7fd36a"), (0.3, pal.FOREST_GRASS), (1, shade(pal.FOREST_GRASS, 0.25))]),
                    OUTLINE, 3))
    rng = random.Random(4)
    for i in range(26):
        x = rng.uniform(10, 790)
        y = rng.uniform(420, 470)
        out.append(circle(x, y, 2.6, rng.choice(["#ffffff", pal.UI_ACCENT, pal.POINT_3]), OUTLINE, 1))
    # a trail of orbs and coins arcing over the scene
    for i in range(9):
        t = i / 8
        x = 120 + t * 560
        y = 386 - math.sin(t * math.pi) * 46
        if i % 4 == 2:
            out.append(group(mini_coin(doc, 0, 0, 13), transform=translate(x, y)))
        else:
            colour = (pal.POINT_1, pal.POINT_2, pal.POINT_3)[i % 3]
            out.append(group(stage_items.orb(doc, colour, 4 + i % 3, 0, 0, 11), transform=translate(x, y)))
    # the title
    title = "Quib Tavlin"
    size = 104
    d = text_d(title, size, 400, 236, "middle", spacing=2)
    out.append(path(d, OUTLINE, OUTLINE, 16))
    out.append(path(d, doc.linear([(0, "#fff3a8"), (0.45, pal.COIN), (1, pal.QUIB_BODY_SHADE)], user=(0, 160, 0, 240)),
                    None, 0))
    out.append(path(d, "none", "#ffffff", 2, opacity=0.55, transform=translate(-1.5, -2)))
    for x, y, s in ((150, 140, 12), (660, 132, 10), (612, 262, 7), (196, 262, 8)):
        out.append(sparkle(x, y, s, "#ffffff"))
    # three dots while the game loads
    for i in range(3):
        out.append(circle(370 + i * 30, 296, 7, ("#ffffff", pal.UI_ACCENT, pal.QUIB_BODY)[i], OUTLINE, 3))
    doc.frame(w, h, "".join(out))
    return doc


def office_tower(doc, x, base):
    out = [rect(x + 60, base - 252, 8, 40, "#9fb3d6", OUTLINE, 2.5),
           circle(x + 64, base - 254, 5, pal.UI_BAD, OUTLINE, 2),
           rect(x, base - 200, 150, 206, doc.linear([(0, "#c8d6ee"), (1, "#9fb3d6")], 0, 0, 1, 0), OUTLINE, 3, r=4),
           rect(x - 8, base - 212, 166, 16, "#e9e3d5", OUTLINE, 3, r=4)]
    rng = random.Random(9)
    for row in range(5):
        for col in range(4):
            lit = rng.random() < 0.55
            out.append(rect(x + 14 + col * 33, base - 184 + row * 30, 24, 18,
                            "#ffe9a0" if lit else pal.OFFICE_WINDOW, OUTLINE, 2, r=2))
    out.append(rect(x + 55, base - 30, 40, 36, "#8a6b4e", OUTLINE, 3, r=3))
    out.append(rect(x + 150, base - 150, 70, 156, doc.linear([(0, "#e9e3d5"), (1, "#cfc6b2")], 0, 0, 1, 0), OUTLINE, 3, r=3))
    for row in range(4):
        out.append(rect(x + 162, base - 134 + row * 34, 46, 18, pal.OFFICE_WINDOW, OUTLINE, 2, r=2))
    return "".join(out)


AURA = (180, 180)
SWATCH = (8, 8)
SCORE_PLATE = (130, 34)


def power_aura(doc):
    """A warm halo the hero runs inside while power mode lasts: soft glow, a bright rim, a few sparkles."""
    w, h = AURA
    cx, cy = w / 2, h / 2
    glow = doc.radial([(0, "#fff6c0", 0.0), (0.45, "#ffe680", 0.35), (0.72, pal.UI_ACCENT, 0.55),
                       (0.86, "#ffb02e", 0.3), (1, "#ff9326", 0.0)])
    out = [circle(cx, cy, w / 2 - 1, glow, None, 0),
           circle(cx, cy, w / 2 - 24, "none", "#fff3a8", 3, opacity=0.7),
           circle(cx, cy, w / 2 - 17, "none", "#ffffff", 1.5, opacity=0.45)]
    for angle, reach, size in ((-60, 0.40, 9), (20, 0.42, 7), (110, 0.40, 8), (200, 0.41, 6), (290, 0.39, 7)):
        a = math.radians(angle)
        out.append(sparkle(cx + math.cos(a) * w * reach, cy + math.sin(a) * h * reach, size, "#fffbe0", 0.95))
    return "".join(out)


def crash_flash(doc):
    """Red light over the whole health bar, the badge included, for the frames after a crash."""
    fx, fy = FILL_AT
    fw, fh = HP_FILL
    out = [rect(20, 1, 140, 34, "#ff3b4a", None, 0, r=15, opacity=0.55),
           circle(18, 18, 17.5, "#ff3b4a", None, 0, opacity=0.55),
           rect(fx - 2, fy - 2, fw + 4, fh + 4, "#ffd0d4", None, 0, r=7, opacity=0.6),
           rect(22, 3, 136, 30, "none", "#ffffff", 2.5, r=13, opacity=0.8)]
    return "".join(out)


def swatch(colour):
    w, h = SWATCH
    return rect(0, 0, w, h, colour, None, 0)


def score_plate(doc):
    """The dark plate under the score caption that keeps the points readable on every stage."""
    w, h = SCORE_PLATE
    face = doc.linear([(0, "#1d1733"), (1, pal.UI_PANEL)])
    return (rect(5, 0, w - 10, h - 2, face, OUTLINE, 3, r=12, opacity=0.9)
            + rect(12, 3, w - 24, 3, "#ffffff", None, 0, r=1.5, opacity=0.15))


def effects():
    doc = Doc("MEDIA_RunEffects")
    doc.frame(*AURA, power_aura(doc))
    doc.frame(*HP_BG, crash_flash(doc))
    doc.frame(*SWATCH, swatch(pal.OFFICE_WINDOW))   # the office's sky, seen through its windows
    doc.frame(*SWATCH, swatch(pal.FOREST_SKY))
    doc.frame(*SWATCH, swatch("#000000"))
    doc.frame(*SCORE_PLATE, score_plate(doc))
    return doc


def build():
    return buttons() + [power_bar(), hp_bar(), score_caption(), start_image(), effects()]
