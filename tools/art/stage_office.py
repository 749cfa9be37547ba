"""The office stage (MEDIA_OfficeData): backdrop, floor pieces and obstacles. Built by stages.py.

Sizes here decide how the stage plays (the game derives cell widths and collision rectangles from them):
- The far layer fills the 800 x 480 canvas; the near layer sits at y 50 and scrolls slowly, two copies side
  by side, wrapping after one width, so it must be at least 800 wide and seamless at its left and right edges.
- Floor pieces are 100 deep (the ground line is 390, so the floor reaches past the screen's bottom edge and
  catches a hero who comes down fast). The plain floor is 100 wide, a cell of plain floor is as wide.
- The piece beside a hole is 40 wide: a hole run is 2 x 40 + hole + 2 x 40 long and only the inner four
  fifths of the left piece and the last fifth of the right piece are solid, so the open stretch is
  3 x 40 + hole (220, 300, 370 for the three hole sizes): a single jump clears the small hole, a double jump
  the big one, for every hero. The same picture serves both sides, so both its ends are finished edges.
- Standing obstacles stay low (PC 72, book 56 above the floor, monster 80) so a single jump clears one of
  them; hanging ones reach from the top of the screen down to 70 above the floor: their height is
  390 - 70 = 320, so the sliding hero (55 tall) passes under and no jump gets over.
"""

import math
import random

import palette as pal
from stage_svg import (OUTLINE, Doc, Parts, burst_star, circle, debris, ellipse, group, line, mix, num, path, poly_d,
                       polygon, puff, rect, shade, slash, smooth_d, sparkle, split, tint)

SYMBOL = "MEDIA_OfficeData"

FAR = (800, 480)
NEAR = (800, 345)          # placed at y 50: reaches 5 below the ground line so no seam shows over the floor
GROUND = (100, 100)
EDGE = (40, 100)
PC = (80, 72)
BOOK = (70, 66)            # stands 10 into the floor: 56 above the ground line
MONSTER = (80, 80)
SHELF = (140, 320)

WALL = pal.OFFICE_WALL
WALL_SHADE = pal.OFFICE_WALL_SHADE
WAINSCOT = "#d8b98e"
WAINSCOT_SHADE = "#c09a6c"
WOOD = pal.OFFICE_FLOOR_TOP
WOOD_DARK = pal.OFFICE_FLOOR
METAL = "#aab4c6"
METAL_DARK = "#7c879c"
SCREEN_BLUE = "#3d78e0"
PAPER = "#f6f3ff"
PAPER_SHADE = "#d6cff0"
STICKY = "#ffe45c"
PIT_TOP = "#3b2e52"
PIT_LOW = "#17112a"


def mute(colour, t=0.42):
    """Pull a colour toward the wall so the near layer sits behind the obstacles."""
    return mix(colour, WALL, t)


SOFT = mix(OUTLINE, WALL, 0.42)   # the near layer's outline: a step lighter than the play objects'


# ---------------------------------------------------------------- far layer

def far_layer(doc):
    w, h = FAR
    out = [rect(0, 0, w, 390, doc.linear([(0, tint(WALL, 0.2)), (1, WALL)]), None, 0)]
    # ceiling with recessed light panels and their glow on the wall
    out.append(rect(0, 0, w, 46, WALL_SHADE, None, 0))
    out.append(rect(0, 40, w, 6, shade(WALL_SHADE, 0.12), None, 0))
    out.append(line(-2, 46, w + 2, 46, OUTLINE, 3))
    for i in range(5):
        x = 35 + i * 160
        out.append(polygon([(x + 4, 30), (x + 86, 30), (x + 130, 170), (x - 40, 170)], "#fffbe8", None, 0,
                           opacity=0.22))
        out.append(rect(x, 14, 90, 16, "#fffbe6", OUTLINE, 2, r=3))
        out.append(rect(x + 6, 17, 78, 4, "#ffffff", None, 0, r=2))
    # wainscot, chair rail, skirting
    out.append(rect(0, 296, w, 94, WAINSCOT, None, 0))
    for i in range(8):
        x = 12 + i * 100
        out.append(rect(x, 314, 76, 56, WAINSCOT_SHADE, None, 0, r=4, opacity=0.45))
        out.append(rect(x, 314, 76, 56, "none", shade(WAINSCOT, 0.35), 2, r=4))
    out.append(rect(-2, 290, w + 4, 10, WOOD, OUTLINE, 2.5))
    out.append(rect(-2, 378, w + 4, 14, WOOD_DARK, OUTLINE, 2.5))
    # windows over the city, a clock and a chart between them
    for x0 in (50, 315, 580):
        out.append(window(doc, x0, 72, 170, 196, seed=x0))
    out.append(clock(267, 150, 24))
    out.append(chart_poster(512, 96))
    # the pit under the floor, seen only through holes
    out.append(rect(0, 390, w, 90, doc.linear([(0, PIT_TOP), (1, PIT_LOW)]), None, 0))
    for x in range(0, w + 1, 160):
        out.append(rect(x + 60, 402, 14, 78, "#2a2140", None, 0, opacity=0.7))
    out.append(rect(0, 404, w, 12, "#4b3d66", None, 0))
    for x in range(10, w, 40):
        out.append(circle(x, 410, 2, "#6a5a8a", None, 0))
    out.append(path("M0 440Q200 452 400 440T800 440", "none", "#5a4a7a", 4))
    out.append(path("M0 455Q160 466 330 452T800 458", "none", "#6b3f58", 3))
    doc.frame(w, h, "".join(out))


def window(doc, x0, y0, w, h, seed):
    rng = random.Random(seed)
    out = []
    gx, gy, gw, gh = x0 + 10, y0 + 10, w - 20, h - 20
    clip = doc.clip(rect(gx, gy, gw, gh, "#000", None, 0), key=("win", seed))
    sky = [rect(gx, gy, gw, gh, doc.linear([(0, "#7fc8ff"), (0.7, pal.OFFICE_WINDOW), (1, "#d8f1ff")]), None, 0)]
    for cx, cy, s in ((gx + 30 + rng.uniform(0, 30), gy + 30, 1.0), (gx + 110 + rng.uniform(0, 20), gy + 55, 0.75)):
        sky.append(cloud(cx, cy, s))
    # skyline: two rows of buildings, the far one paler
    x = gx - 6
    while x < gx + gw:
        bw = rng.uniform(18, 30)
        bh = rng.uniform(50, 110)
        sky.append(rect(x, gy + gh - bh, bw, bh + 2, "#a9c6e8", None, 0))
        x += bw + rng.uniform(-2, 4)
    x = gx - 4
    while x < gx + gw:
        bw = rng.uniform(20, 34)
        bh = rng.uniform(30, 80)
        top = gy + gh - bh
        col = rng.choice(["#6f8fc4", "#7e9dd1", "#5f7fb8"])
        sky.append(rect(x, top, bw, bh + 2, col, OUTLINE, 1.5))
        for wy in range(int(top + 6), int(gy + gh - 4), 9):
            for wx in range(int(x + 4), int(x + bw - 5), 7):
                if rng.random() < 0.7:
                    sky.append(rect(wx, wy, 3, 4, "#ffeaa0", None, 0))
        x += bw + rng.uniform(0, 3)
    # glass sheen
    sky.append(polygon([(gx + 20, gy), (gx + 50, gy), (gx + 10, gy + gh), (gx - 20, gy + gh)], "#ffffff", None, 0,
                       opacity=0.18))
    sky.append(polygon([(gx + 64, gy), (gx + 76, gy), (gx + 36, gy + gh), (gx + 24, gy + gh)], "#ffffff", None, 0,
                       opacity=0.14))
    out.append(rect(x0 - 4, y0 - 4, w + 8, h + 8, shade(WALL, 0.12), None, 0, r=6, opacity=0.5))
    out.append(rect(x0, y0, w, h, "#f9f6ef", OUTLINE, 3, r=4))
    out.append(group("".join(sky), clip=clip))
    out.append(rect(gx, gy, gw, gh, "none", OUTLINE, 2))
    out.append(rect(x0 + w / 2 - 4, gy, 8, gh, "#f9f6ef", OUTLINE, 2))
    out.append(rect(gx, gy + gh * 0.62 - 4, gw, 8, "#f9f6ef", OUTLINE, 2))
    out.append(rect(x0 - 10, y0 + h - 2, w + 20, 12, WOOD, OUTLINE, 2.5, r=3))
    return "".join(out)


def cloud(cx, cy, s):
    d = smooth_d([(cx - 26 * s, cy + 8 * s), (cx - 20 * s, cy - 4 * s), (cx - 6 * s, cy - 12 * s),
                  (cx + 10 * s, cy - 10 * s), (cx + 24 * s, cy - 2 * s), (cx + 28 * s, cy + 8 * s)])
    return path(d, "#ffffff", "#9cc4e6", 1.5, opacity=0.95)


def clock(cx, cy, r):
    out = [circle(cx, cy + 3, r, OUTLINE, None, 0, opacity=0.15), circle(cx, cy, r, "#ffffff", OUTLINE, 3),
           circle(cx, cy, r - 5, "none", "#ffb62e", 2.5)]
    for i in range(12):
        a = math.radians(i * 30)
        out.append(line(cx + math.cos(a) * (r - 9), cy + math.sin(a) * (r - 9), cx + math.cos(a) * (r - 12),
                        cy + math.sin(a) * (r - 12), OUTLINE, 1.5))
    out.append(line(cx, cy, cx + 7, cy - 9, OUTLINE, 2.5))
    out.append(line(cx, cy, cx - 11, cy + 2, OUTLINE, 2))
    out.append(circle(cx, cy, 2.5, pal.UI_BAD, None, 0))
    return "".join(out)


def chart_poster(x, y):
    out = [rect(x - 2, y + 3, 60, 76, OUTLINE, None, 0, r=3, opacity=0.15), rect(x, y, 56, 74, "#ffffff", OUTLINE, 2.5, r=3)]
    for i, (hh, col) in enumerate(((18, pal.POINT_1), (30, pal.POINT_2), (24, pal.UI_ACCENT), (44, pal.POINT_3))):
        out.append(rect(x + 8 + i * 11, y + 62 - hh, 8, hh, col, OUTLINE, 1.5))
    out.append(path(f"M{x + 10} {y + 30}L{x + 22} {y + 24}L{x + 32} {y + 28}L{x + 48} {y + 12}", "none", pal.UI_BAD, 2.5))
    out.append(circle(x + 28, y - 1, 3, pal.UI_BAD, OUTLINE, 1.5))
    return "".join(out)


# ---------------------------------------------------------------- near layer

def near_layer(doc):
    w, h = NEAR
    ground = 340                      # the ground line in the layer's own coordinates (390 - 50)
    out = []
    # an exposed ceiling duct the lamps hang from; continuous so the tile wraps without a seam
    out.append(rect(-2, 0, w + 4, 14, mute("#c9c3b6", 0.1), None, 0))
    out.append(line(-2, 14, w + 2, 14, SOFT, 2.5))
    out.append(rect(-2, 3, w + 4, 3, "#ffffff", None, 0, opacity=0.35))
    for x in range(25, w, 50):
        out.append(circle(x, 9, 1.8, mute(METAL_DARK, 0.2), None, 0))
    # a pillar, whose slow slide over the windows gives the room its depth
    px = 392
    out.append(rect(px, 14, 52, ground - 14 + 6, doc.linear([(0, mute(WALL_SHADE, 0.05)), (0.4, mute(tint(WALL, 0.25), 0.0)),
                                                     (1, mute(WALL_SHADE, 0.1))], 0, 0, 1, 0), SOFT, 2.5))
    out.append(rect(px - 4, 14, 60, 12, mute(WALL_SHADE, 0.0), SOFT, 2))
    out.append(rect(px - 4, ground - 22, 60, 28, mute(WAINSCOT_SHADE, 0.1), SOFT, 2))
    for lx in (150, 560, 720):
        out.append(pendant_lamp(lx, 14))
    out.append(desk_cluster(doc, 30, ground))
    out.append(tall_plant(312, ground, seed=3))
    out.append(water_cooler(490, ground))
    out.append(filing_cabinet(560, ground))
    out.append(bookcase(660, ground))
    doc.frame(w, h, "".join(out))


def pendant_lamp(x, top):
    shade_top, shade_bot = top + 52, top + 76
    out = [line(x, top, x, shade_top, SOFT, 2),
           polygon([(x - 26, shade_bot + 2), (x + 26, shade_bot + 2), (x + 80, shade_bot + 170), (x - 80, shade_bot + 170)],
                   "#fff6cc", None, 0, opacity=0.16),
           path(f"M{x - 14} {shade_top}L{x + 14} {shade_top}L{x + 28} {shade_bot}L{x - 28} {shade_bot}Z",
                mute(pal.UI_ACCENT, 0.15), SOFT, 2.5),
           rect(x - 29, shade_bot - 4, 58, 5, mute("#e8a21c", 0.15), SOFT, 2, r=2),
           ellipse(x, shade_bot + 3, 8, 5, "#fffbe0", SOFT, 1.5)]
    return "".join(out)


def desk_cluster(doc, x, ground):
    top = ground - 76
    desk = mute(WOOD, 0.2)
    out = []
    # office chair behind the desk
    out.append(rect(x + 150, top - 44, 40, 50, mute("#5a4a91"), SOFT, 2.5, r=10))
    out.append(rect(x + 166, top + 6, 8, 20, mute(METAL_DARK), SOFT, 2))
    # desk, drawers and legs
    out.append(rect(x + 6, top + 8, 10, ground - top - 8, mute(shade(WOOD, 0.2)), SOFT, 2))
    out.append(rect(x + 150, top + 8, 56, ground - top - 8, mute(WOOD_DARK, 0.25), SOFT, 2.5))
    for i in range(3):
        y = top + 14 + i * 20
        out.append(rect(x + 156, y, 44, 16, mute(WOOD, 0.3), SOFT, 1.5, r=2))
        out.append(rect(x + 172, y + 6, 12, 3, mute(METAL_DARK), None, 0, r=1.5))
    out.append(rect(x, top, 214, 10, desk, SOFT, 2.5, r=2))
    # monitor with a sunny wallpaper, a mug, a desk lamp, papers
    out.append(rect(x + 40, top - 58, 76, 50, mute("#dfe4ee"), SOFT, 2.5, r=4))
    out.append(rect(x + 46, top - 52, 64, 36, mute(pal.FOREST_SKY, 0.15), None, 0, r=2))
    out.append(circle(x + 94, top - 42, 6, mute(pal.UI_ACCENT, 0.1), None, 0))
    out.append(path(f"M{x + 46} {top - 22}Q{x + 66} {top - 34} {x + 84} {top - 24}T{x + 110} {top - 26}L{x + 110} {top - 16}L{x + 46} {top - 16}Z",
                    mute(pal.FOREST_HILL_NEAR, 0.15), None, 0))
    out.append(rect(x + 70, top - 8, 16, 8, mute(METAL_DARK), SOFT, 2))
    out.append(rect(x + 128, top - 18, 14, 18, mute(pal.UI_BAD, 0.2), SOFT, 2, r=2))
    out.append(path(f"M{x + 142} {top - 14}q7 0 7 5t-7 5", "none", SOFT, 2))
    out.append(polygon([(x + 10, top), (x + 36, top), (x + 34, top - 5), (x + 12, top - 6)], mute("#ffffff", 0.1), SOFT, 1.5))
    out.append(path(f"M{x + 178} {top}L{x + 184} {top - 40}L{x + 200} {top - 56}", "none", SOFT, 3))
    out.append(path(f"M{x + 190} {top - 66}L{x + 212} {top - 58}L{x + 202} {top - 44}Z", mute(pal.POINT_2, 0.15), SOFT, 2))
    out.append(rect(x + 170, top - 4, 18, 5, mute(METAL_DARK), SOFT, 1.5, r=2))
    return "".join(out)


def tall_plant(x, ground, seed):
    rng = random.Random(seed)
    out = []
    for i in range(7):
        a = -90 + (i - 3) * 15 + rng.uniform(-5, 5)
        length = rng.uniform(70, 110)
        r = math.radians(a)
        tx, ty = x + math.cos(r) * length, ground - 40 + math.sin(r) * length
        mx, my = x + math.cos(r) * length * 0.5 - 12 * math.sin(r), ground - 40 + math.sin(r) * length * 0.5
        out.append(path(f"M{num(x)} {ground - 40}Q{num(mx - 14)} {num(my)} {num(tx)} {num(ty)}Q{num(mx + 14)} {num(my + 6)} {num(x)} {ground - 40}Z",
                        mute(["#4caf50", "#3f9a48", "#5cc05a"][i % 3], 0.2), SOFT, 2))
    out.append(path(f"M{x - 20} {ground - 42}L{x + 20} {ground - 42}L{x + 15} {ground}L{x - 15} {ground}Z",
                    mute("#e07a4a", 0.2), SOFT, 2.5))
    out.append(rect(x - 23, ground - 46, 46, 8, mute("#c96a3c", 0.2), SOFT, 2, r=2))
    return "".join(out)


def water_cooler(x, ground):
    out = [rect(x - 22, ground - 88, 44, 88, mute("#f1f3f8"), SOFT, 2.5, r=4),
           rect(x - 16, ground - 62, 32, 10, mute(METAL), SOFT, 1.5, r=2),
           rect(x - 6, ground - 56, 4, 6, mute(pal.UI_BAD), None, 0),
           rect(x + 2, ground - 56, 4, 6, mute(pal.POINT_1), None, 0),
           path(f"M{x - 16} {ground - 90}L{x - 16} {ground - 130}Q{x - 16} {ground - 142} {x - 6} {ground - 144}"
                f"L{x + 6} {ground - 144}Q{x + 16} {ground - 142} {x + 16} {ground - 130}L{x + 16} {ground - 90}Z",
                mute("#8fd4ff", 0.15), SOFT, 2.5, fill_opacity=0.9),
           rect(x - 10, ground - 136, 5, 36, "#ffffff", None, 0, opacity=0.5, r=2),
           circle(x + 6, ground - 108, 2.5, "#ffffff", None, 0, opacity=0.7),
           circle(x + 2, ground - 118, 1.8, "#ffffff", None, 0, opacity=0.7)]
    return "".join(out)


def filing_cabinet(x, ground):
    out = [rect(x, ground - 96, 58, 96, mute("#8d9cb8"), SOFT, 2.5, r=3)]
    for i in range(3):
        y = ground - 90 + i * 30
        out.append(rect(x + 5, y, 48, 25, mute("#a7b4cc"), SOFT, 1.5, r=2))
        out.append(rect(x + 21, y + 6, 16, 4, mute(METAL_DARK), None, 0, r=2))
        out.append(rect(x + 23, y + 14, 12, 6, "#ffffff", None, 0, opacity=0.6))
    out.append(rect(x + 8, ground - 112, 28, 16, mute(PAPER), SOFT, 1.5))
    out.append(rect(x + 12, ground - 118, 28, 22, mute(pal.POINT_1, 0.15), SOFT, 1.5, transform=f"rotate(-8 {x + 26} {ground - 107})"))
    return "".join(out)


def bookcase(x, ground):
    out = [rect(x, ground - 150, 120, 150, mute(WOOD_DARK, 0.2), SOFT, 2.5, r=3)]
    rng = random.Random(11)
    cols = [pal.POINT_1, pal.UI_BAD, pal.POINT_2, pal.UI_ACCENT, pal.UI_PANEL_LIGHT, "#ff9f43", pal.POINT_3]
    for s in range(3):
        base = ground - 10 - s * 46
        out.append(rect(x + 6, base - 40, 108, 40, mute(shade(WOOD_DARK, 0.25), 0.2), None, 0))
        bx = x + 9
        while bx < x + 104:
            bw = rng.uniform(7, 12)
            bh = rng.uniform(26, 37)
            if rng.random() < 0.12 and bx < x + 90:
                out.append(rect(bx, base - 10, 28, 10, mute(rng.choice(cols), 0.3), SOFT, 1.5))
                bx += 30
                continue
            out.append(rect(bx, base - bh, bw, bh, mute(rng.choice(cols), 0.3), SOFT, 1.5))
            bx += bw + 1
        out.append(rect(x + 2, base, 116, 6, mute(WOOD, 0.2), SOFT, 2))
    return "".join(out)


# ---------------------------------------------------------------- floor

def floor_body(doc, w, h):
    """The floor slab seen from the side: a light wooden top edge over a panelled front."""
    out = [rect(0, 0, w, h, doc.linear([(0, WOOD_DARK), (0.55, shade(WOOD_DARK, 0.25)), (1, shade(WOOD_DARK, 0.55))]),
                None, 0)]
    return "".join(out)


def ground_piece(doc):
    w, h = GROUND
    out = [floor_body(doc, w, h)]
    # plank rows with staggered joints (none on the tile's edges, so tiles butt together without a seam)
    for y in (40, 70):
        out.append(line(-1, y, w + 1, y, shade(WOOD_DARK, 0.45), 2))
        out.append(line(-1, y + 2, w + 1, y + 2, tint(WOOD_DARK, 0.12), 1.5, opacity=0.6))
    for x, y0, y1 in ((36, 14, 40), (82, 42, 70), (22, 72, 100), (64, 72, 100)):
        out.append(line(x, y0, x, y1, shade(WOOD_DARK, 0.45), 2))
        out.append(circle(x - 5, y0 + 5, 1.6, shade(WOOD_DARK, 0.5), None, 0))
        out.append(circle(x + 5, y0 + 5, 1.6, shade(WOOD_DARK, 0.5), None, 0))
    out.append(rect(0, 12, w, 8, "#000000", None, 0, opacity=0.15))
    out.append(rect(-1, 1.5, w + 2, 11, doc.linear([(0, tint(WOOD, 0.2)), (1, WOOD)]), None, 0))
    out.append(line(-1, 1.5, w + 1, 1.5, OUTLINE, 3))
    out.append(line(-1, 12.5, w + 1, 12.5, shade(WOOD_DARK, 0.4), 2))
    out.append(line(-1, 5, w + 1, 5, "#ffffff", 1.5, opacity=0.45))
    for x in (12, 62):
        out.append(line(x, 8, x + 22, 8, shade(WOOD, 0.15), 1.2, opacity=0.8))
    doc.frame(w, h, "".join(out))


def edge_piece(doc):
    """The floor beside a hole: a short slab with a trimmed, striped edge at both ends (used on either side)."""
    w, h = EDGE
    clip = doc.clip(rect(1.5, 1.5, w - 3, h + 10, "#000", None, 0, r=5), key="edge")
    inner = [floor_body(doc, w, h + 2)]
    inner.append(line(-1, 40, w + 1, 40, shade(WOOD_DARK, 0.45), 2))
    inner.append(line(-1, 70, w + 1, 70, shade(WOOD_DARK, 0.45), 2))
    inner.append(line(20, 42, 20, 70, shade(WOOD_DARK, 0.45), 2))
    inner.append(rect(0, 12, w, 8, "#000000", None, 0, opacity=0.15))
    # caution band on the top edge: the floor ends here
    inner.append(rect(0, 0, w, 12, pal.UI_ACCENT, None, 0))
    for i in range(-1, 5):
        x = i * 12
        inner.append(polygon([(x, 12), (x + 6, 12), (x + 14, 0), (x + 8, 0)], OUTLINE, None, 0))
    inner.append(line(-1, 4, w + 1, 4, "#ffffff", 1.5, opacity=0.4))
    # metal corner trims down both ends
    for x in (0, w - 7):
        inner.append(rect(x, 12, 7, h, doc.linear([(0, METAL), (1, METAL_DARK)], 0, 0, 1, 0), None, 0))
        for y in (24, 52, 80):
            inner.append(circle(x + 3.5, y, 1.6, shade(METAL_DARK, 0.3), None, 0))
    out = [group("".join(inner), clip=clip),
           rect(1.5, 1.5, w - 3, h + 10, "none", OUTLINE, 3, r=5),
           line(1.5, 13, w - 1.5, 13, OUTLINE, 2)]
    doc.frame(w, h, "".join(out))


# ---------------------------------------------------------------- obstacles

def office_break(doc, parts, size, centre, seed, blow, crack, chips, dust_y, gravity):
    """Frames 1-3 of an office obstacle: the pet's blow cracks it and its pieces fly apart.

    The game shows frames 1 and 2 for one frame each and hides the object on the third step, so the first
    two carry the whole story and frame 3 (never shown) is only a wisp of dust."""
    w, h = size
    span = min(w, h)
    # 1: the blow lands: a flash, a bright streak across, a crack, the pieces jolt apart
    f1 = [burst_star(centre[0], centre[1], span * 0.55, span * 0.22, 8, "#fff3a8", 0.8),
          parts.frame(0.45, gravity),
          path(crack, "none", OUTLINE, 3), path(crack, "none", "#fff3a8", 1.2),
          slash(*blow, 3.2),
          sparkle(blow[0] + 4, blow[1] + 4, 7), sparkle(blow[2] - 2, blow[3] - 2, 5)]
    doc.frame(w, h, "".join(f1))
    # 2: pieces flying, chips and dust
    f2 = [puff(centre[0], dust_y, span * 0.3, "#ffffff", 0.7, seed),
          parts.frame(1.6, gravity),
          debris(centre[0], centre[1], 2, 8, seed + 2, span * 0.09, gravity * 0.8, chips, 3.2, size),
          sparkle(centre[0] + span * 0.2, centre[1] - span * 0.25, 5, opacity=0.8)]
    doc.frame(w, h, "".join(f2))
    # 3: never shown: the last of the dust
    doc.frame(w, h, puff(centre[0], dust_y, span * 0.34, "#ffffff", 0.3, seed + 3))


def pc_parts(doc):
    w, h = PC
    tower = [rect(54, 22, 21, h - 24, "#d5dcea", OUTLINE, 3, r=3),
             rect(58, 28, 13, 5, "#aeb8cc", OUTLINE, 1.5, r=1),
             rect(58, 36, 13, 5, "#aeb8cc", OUTLINE, 1.5, r=1),
             path("M59 50H70M59 54H70M59 58H70", "none", "#98a3b9", 1.5),
             circle(64.5, 44, 2.2, pal.UI_GOOD, OUTLINE, 1.2)]
    stand = [rect(24, 48, 14, 10, "#b8c1d3", OUTLINE, 2.5), path("M14 62L48 62L42 56L20 56Z", "#c7cfde", OUTLINE, 2.5)]
    monitor = [rect(4, 6, 52, 44, "#e2e7f1", OUTLINE, 3, r=6),
               rect(10, 12, 40, 30, "#3a67cf", OUTLINE, 2, r=3),
               rect(10, 12, 40, 12, "#5d8ef0", None, 0, r=3, opacity=0.55),
               path("M15 20L24 24M45 20L36 24", "none", "#ffffff", 2.5),
               rect(18, 24, 7, 6, "#ffffff", None, 0, r=2), rect(35, 24, 7, 6, "#ffffff", None, 0, r=2),
               path("M20 37L24 34L28 37L32 34L36 37L40 34", "none", "#ffffff", 2),
               circle(49, 46, 1.8, pal.UI_BAD, None, 0),
               polygon([(12, 14), (22, 14), (12, 28)], "#ffffff", None, 0, opacity=0.25)]
    left, right = split(doc, "pc", "".join(monitor), PC_CUT, PC)
    keyboard = [path("M2 70L52 70L47 62L7 62Z", "#f1f3f8", OUTLINE, 2.5),
                "".join(rect(10 + i * 6, 64.5, 4, 2.2, "#aeb8cc", None, 0) for i in range(6)),
                rect(15, 67, 24, 2, "#aeb8cc", None, 0)]
    return [
        {"svg": ellipse(40, h - 2, 36, 3.5, pal.SHADOW, None, 0), "pivot": (40, h - 2), "weight": 0, "shrink": 0.45},
        {"svg": "".join(tower), "pivot": (64, 46), "vel": (5, -2.5), "spin": 16},
        {"svg": "".join(stand), "pivot": (31, 58), "vel": (1, -1), "spin": 10},
        {"svg": left, "pivot": (18, 28), "vel": (-5, -4), "spin": -18, "whole": "".join(monitor)},
        {"svg": right, "pivot": (44, 28), "vel": (3, -5), "spin": 14, "whole": ""},
        {"svg": "".join(keyboard), "pivot": (27, 66), "vel": (-3, -1), "spin": -9, "weight": 0.3},
    ]


PC_CUT = [(31, 0), (33, 14), (28, 22), (34, 30), (29, 38), (32, 52)]


def book_parts():
    w, h = BOOK
    books = [  # x, y, width, height, colour, tilt, velocity, spin
        (5, 50, 60, 14, "#e2524f", 0, (-1, -0.5), -4), (10, 38, 50, 12, pal.VELMA_COAT, 0, (5, -2), 12),
        (4, 25, 54, 13, pal.POINT_2, -3, (-6, -4), -20), (14, 12, 44, 13, pal.UI_ACCENT, 2, (4, -7), 28)]
    parts = [{"svg": ellipse(36, h - 3, 34, 3.5, pal.SHADOW, None, 0), "pivot": (36, h - 3), "weight": 0,
              "shrink": 0.45}]
    for i, (x, y, bw, bh, col, tilt, vel, spin) in enumerate(books):
        cx, cy = x + bw / 2, y + bh / 2
        body = [rect(x, y, bw, bh, col, OUTLINE, 2.5, r=2),
                rect(x + bw - 11, y + 2.5, 8, bh - 5, "#fff6df", OUTLINE, 1.5),
                line(x + bw - 9, y + bh / 2, x + bw - 5, y + bh / 2, "#d8c9a6", 1),
                rect(x + 5, y + 3, 4, bh - 6, tint(col, 0.4), None, 0),
                rect(x + 13, y + bh / 2 - 1.5, bw - 30, 3, shade(col, 0.25), None, 0)]
        if i == 3:
            body.append(path("M46 11L46 22L49 19L52 22L52 11", shade(pal.UI_BAD, 0.1), OUTLINE, 1.5))
        svg = group("".join(body), transform=f"rotate({tilt} {num(cx)} {num(cy)})" if tilt else None)
        parts.append({"svg": svg, "pivot": (cx, cy), "vel": vel, "spin": spin, "weight": 0.8})
    return parts


def monster_parts(doc):
    w, h = MONSTER
    rng = random.Random(5)
    feet = ellipse(28, h - 5, 9, 5, pal.UI_PANEL, OUTLINE, 2.5) + ellipse(53, h - 5, 9, 5, pal.UI_PANEL, OUTLINE, 2.5)
    ear_l = rect(10, 10, 18, 18, STICKY, OUTLINE, 2.5, transform="rotate(-18 19 19)")
    ear_r = rect(54, 8, 17, 17, "#ff9fd0", OUTLINE, 2.5, transform="rotate(16 62 16)")
    pts = []
    for i in range(16):
        a = 2 * math.pi * i / 16 - math.pi / 2
        r = (30 if i % 2 == 0 else 25) * rng.uniform(0.94, 1.04)
        pts.append((40 + math.cos(a) * r * 1.05, 46 + math.sin(a) * r))
    body = [path("M12 50Q4 46 6 38", "none", OUTLINE, 3), path("M68 50Q76 46 75 38", "none", OUTLINE, 3),
            path(poly_d(pts), PAPER, OUTLINE, 3)]
    for x1, y1, x2, y2 in ((18, 40, 30, 52), (52, 58, 62, 44), (30, 64, 42, 70), (46, 24, 56, 32), (16, 56, 24, 62)):
        body.append(line(x1, y1, x2, y2, PAPER_SHADE, 2))
    body.append(path("M14 34Q40 37 66 34M14 60Q40 63 66 60", "none", "#bcd6ff", 1.5, opacity=0.8))
    body.append(path("M18 62Q40 78 62 62Q58 74 40 76Q22 74 18 62Z", PAPER_SHADE, None, 0, opacity=0.7))
    # eyes: one big, one small, cross brows; a grin full of staples
    body += [circle(30, 40, 9.5, "#ffffff", OUTLINE, 2.5), circle(32, 41, 4.5, OUTLINE, None, 0),
             circle(33.5, 39.5, 1.5, "#ffffff", None, 0), circle(52, 42, 6.5, "#ffffff", OUTLINE, 2.5),
             circle(51, 43, 3.2, OUTLINE, None, 0), path("M20 28L38 32M46 34L60 30", "none", OUTLINE, 3),
             path("M24 54Q40 50 58 54Q54 66 41 66Q28 66 24 54Z", "#5a2140", OUTLINE, 2.5)]
    for x in (29, 36, 43, 50):
        body.append(polygon([(x, 54.5), (x + 5, 54.5), (x + 2.5, 59)], "#dfe6f5", OUTLINE, 1))
    body.append(ellipse(41, 63, 6, 2.5, pal.UI_BAD, None, 0))
    left, right = split(doc, "monster", "".join(body), MONSTER_TEAR, MONSTER)
    return [
        {"svg": ellipse(40, h - 2, 30, 3.5, pal.SHADOW, None, 0), "pivot": (40, h - 2), "weight": 0, "shrink": 0.45},
        {"svg": feet, "pivot": (40, h - 5), "vel": (0, 1), "weight": 0},
        {"svg": ear_l, "pivot": (19, 19), "vel": (-5, -5), "spin": -30},
        {"svg": ear_r, "pivot": (62, 16), "vel": (5, -5), "spin": 30},
        {"svg": left, "pivot": (26, 46), "vel": (-5, -2), "spin": -16, "whole": "".join(body)},
        {"svg": right, "pivot": (54, 46), "vel": (5, -2.5), "spin": 16, "whole": ""},
    ]


MONSTER_TEAR = [(42, 10), (38, 24), (44, 34), (39, 46), (45, 58), (40, 70), (42, 80)]


def shelf_parts():
    w, h = SHELF

    def chain(cx):
        d = f"M{cx} 6V226"
        return (path(d, "none", "#c8d0de", 2) + path(d, "none", OUTLINE, 8, stroke_dasharray="10 4")
                + path(d, "none", METAL, 3.5, stroke_dasharray="10 4") + circle(cx, 228, 4, METAL, OUTLINE, 2))

    top_items = [rect(38, 212, 20, 18, PAPER, OUTLINE, 2),
                 rect(41, 206, 20, 6, "#ffffff", OUTLINE, 1.5, transform="rotate(-5 51 209)"),
                 path("M70 230L86 230L84 222L72 222Z", "#e07a4a", OUTLINE, 2),
                 rect(74, 196, 8, 27, "#4caf50", OUTLINE, 2, r=4),
                 path("M74 210Q66 210 67 202", "none", OUTLINE, 7.5), path("M74 210Q66 210 67 202", "none", "#4caf50", 4.5),
                 path("M90 230L100 230L97 224L93 224Z", pal.COIN_SHADE, OUTLINE, 1.5),
                 path("M89 206L101 206Q101 218 95 220Q89 218 89 206Z", pal.COIN, OUTLINE, 2),
                 rect(94, 220, 2, 4, pal.COIN_SHADE, None, 0)]
    back = [rect(10, 238, 120, 70, shade(WOOD, 0.35), None, 0)]
    for bx, col in ((18, pal.VELMA_COAT), (30, pal.UI_BAD), (42, pal.POINT_2), (54, pal.UI_ACCENT)):
        back += [rect(bx, 252, 11, 52, col, OUTLINE, 2, r=1.5), rect(bx + 2.5, 262, 6, 10, "#ffffff", OUTLINE, 1),
                 circle(bx + 5.5, 290, 2.2, "#ffffff", OUTLINE, 1)]
    back.append(rect(67, 260, 11, 44, pal.UI_PANEL_LIGHT, OUTLINE, 2, r=1.5, transform="rotate(14 72 304)"))
    globe = [rect(88, 284, 34, 20, PAPER, OUTLINE, 2), rect(90, 278, 32, 6, "#ffe9a8", OUTLINE, 1.5),
             circle(104, 262, 12, "#8fd4ff", OUTLINE, 2),
             path("M96 256Q104 252 110 258Q106 266 98 266Z", pal.POINT_2, None, 0),
             path("M104 274L104 280M98 280L110 280", "none", OUTLINE, 2)]
    return [
        {"svg": rect(14, -4, 112, 10, METAL, OUTLINE, 3, r=3), "pivot": (70, 0), "weight": 0},
        {"svg": chain(30), "pivot": (30, 6), "spin": 6, "weight": 0},
        {"svg": chain(110), "pivot": (110, 6), "spin": -6, "weight": 0},
        {"svg": "".join(back), "pivot": (50, 278), "vel": (-3, 2), "spin": -8},
        {"svg": "".join(globe), "pivot": (105, 280), "vel": (5, 1), "spin": 14},
        {"svg": rect(6, 232, 12, 78, WOOD, OUTLINE, 3, r=2), "pivot": (12, 270), "vel": (-6, 0), "spin": -16},
        {"svg": rect(122, 232, 12, 78, WOOD, OUTLINE, 3, r=2), "pivot": (128, 270), "vel": (6, 0), "spin": 16},
        {"svg": "".join(top_items), "pivot": (70, 215), "vel": (1, -4), "spin": -8},
        {"svg": rect(2, 228, 136, 12, WOOD, OUTLINE, 3, r=3) + line(8, 231.5, 132, 231.5, "#ffffff", 1.5, opacity=0.4),
         "pivot": (70, 234), "vel": (-2, 2), "spin": -10},
        {"svg": rect(2, 304, 136, 14.5, WOOD_DARK, OUTLINE, 3, r=3) + line(8, 308, 132, 308, tint(WOOD_DARK, 0.25), 2),
         "pivot": (70, 311), "vel": (1, 3), "spin": 6},
    ]


def obstacle(doc, name, size, part_list, centre, seed, blow, crack, chips, dust_y, gravity=1.0):
    parts = Parts(doc, name, part_list)
    doc.frame(size[0], size[1], parts.whole())
    office_break(doc, parts, size, centre, seed, blow, crack, chips, dust_y, gravity)


def build():
    doc = Doc(SYMBOL)
    far_layer(doc)                                                     # 0
    near_layer(doc)                                                    # 1
    ground_piece(doc)                                                  # 2
    edge_piece(doc)                                                    # 3
    obstacle(doc, "pc", PC, pc_parts(doc), (34, 30), 21, (2, 8, 74, 58), poly_d(PC_CUT[:-1], closed=False),  # 4-7
             ["#e2e7f1", "#3a67cf", "#d5dcea"], PC[1] - 8)
    obstacle(doc, "book", BOOK, book_parts(), (35, 36), 31, (4, 10, 66, 58), "M20 44L28 40L34 45L44 39L52 44",  # 8-11
             ["#e2524f", pal.VELMA_COAT, pal.POINT_2, "#fff6df"], BOOK[1] - 14)
    obstacle(doc, "monster", MONSTER, monster_parts(doc), (40, 46), 41, (6, 20, 74, 70),                # 12-15
             poly_d(MONSTER_TEAR[1:-1], closed=False), [PAPER, STICKY, "#ff9fd0"], MONSTER[1] - 8)
    obstacle(doc, "shelf", SHELF, shelf_parts(), (70, 268), 51, (4, 222, 136, 314),                   # 16-19
             "M20 236L34 230L44 238L60 231L76 239L92 231L106 238L120 232", [WOOD, pal.VELMA_COAT, pal.UI_BAD, PAPER],
             290, gravity=4.0)
    return doc
