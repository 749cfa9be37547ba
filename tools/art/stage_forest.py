"""The forest stage (MEDIA_Stage_Hobbit): hills and sky, tall trees, earth pieces and trees. Built by stages.py.

Sizes that decide how the stage plays follow the office stage's reasoning (see stage_office.py):
- far layer 800 x 480; near layer at y 0, 800 wide and seamless at its two edges, 400 tall (10 past the
  ground line, so no seam shows over the earth);
- earth pieces 100 deep, the plain piece 100 wide; the two pieces beside a hole 40 wide (left one solid over
  its first 32, right one over its last 8), so a hole's open stretch is 3 x 40 + hole: at most 370;
- small tree 68 and middle tree 90 above the ground line (they stand 8 and 10 into the earth) so a single
  jump clears each; the big tree hangs from the top of the screen to 70 above the ground line (320 tall),
  and is only 76 wide: its whole box is what the hero hits, and a hero landing on the short solid strip just
  past a hole must still have room to drop into a slide before reaching it.
"""

import math
import random

import palette as pal
from stage_svg import (OUTLINE, Doc, Parts, burst_star, circle, circle_d, debris, ellipse, group, line, mix, num,
                       path, poly_d, polygon, puff, rect, scallop_d, shade, slash, smooth_d, sparkle, tile_x, tint)

SYMBOL = "MEDIA_Stage_Hobbit"

FAR = (800, 480)
NEAR = (800, 400)
GROUND = (100, 100)
EDGE = (40, 100)
TREE_BIG = (76, 320)     # narrow: its whole box is what the hero hits
TREE_MID = (80, 100)       # stands 10 into the earth: 90 above the ground line
TREE_SMALL = (64, 76)      # stands 8 into the earth: 68 above the ground line

SKY_TOP = "#56bdf2"
SKY = pal.FOREST_SKY
GRASS = pal.FOREST_GRASS
GRASS_LIGHT = "#7fd36a"
EARTH = pal.FOREST_EARTH
TRUNK = pal.TREE_TRUNK
LEAVES = pal.TREE_LEAVES
LEAVES_LIGHT = "#46a84f"
LEAVES_TOP = "#6cc35e"
STONE = "#a59a8c"
BERRY = "#ff5a5f"


HAZE = "#cfe9d9"


def haze(colour, t=0.4):
    """Pull a colour toward the misty green of the wood's depth so the near trees sit behind the play."""
    return mix(colour, HAZE, t)


SOFT = mix(OUTLINE, SKY, 0.4)


# ---------------------------------------------------------------- far layer

def far_layer(doc):
    w, h = FAR
    out = [rect(0, 0, w, 392, doc.linear([(0, SKY_TOP), (0.75, SKY), (1, "#d9f6ff")]), None, 0)]
    # sun with soft rings
    for r, a in ((120, 0.10), (86, 0.14), (60, 0.22)):
        out.append(circle(640, 92, r, "#fff6c2", None, 0, opacity=a))
    out.append(circle(640, 92, 38, "#fff3a0", "#f5c542", 3))
    out.append(circle(628, 80, 12, "#ffffff", None, 0, opacity=0.5))
    for cx, cy, s in ((120, 70, 1.2), (330, 120, 0.8), (470, 52, 1.0), (760, 170, 0.7)):
        out.append(cloud(cx, cy, s))
    # far hills with tree clumps, near hills in front
    far_pts = [(-20, 262), (60, 236), (150, 250), (250, 214), (360, 246), (450, 230), (560, 200), (680, 240),
               (760, 222), (830, 236)]
    out.append(hill(doc, far_pts, 392, pal.FOREST_HILL_FAR, tint(pal.FOREST_HILL_FAR, 0.3), 2.5))
    rng = random.Random(7)
    for x in range(10, w, 34):
        y = hill_y(far_pts, x) + 6
        if rng.random() < 0.55:
            r = rng.uniform(9, 15)
            col = mix(pal.FOREST_HILL_FAR, LEAVES, 0.35)
            out.append(rect(x - 1.5, y - 2, 3, 10, mix(TRUNK, pal.FOREST_HILL_FAR, 0.4), None, 0))
            out.append(circle(x, y - r, r, col, mix(OUTLINE, SKY, 0.5), 1.5))
            out.append(circle(x - r * 0.3, y - r * 1.3, r * 0.35, tint(col, 0.25), None, 0))
    near_pts = [(-20, 318), (90, 300), (200, 326), (330, 290), (470, 316), (600, 296), (720, 322), (830, 304)]
    out.append(hill(doc, near_pts, 392, pal.FOREST_HILL_NEAR, tint(pal.FOREST_HILL_NEAR, 0.25), 3))
    for x, y in ((80, 340), (160, 356), (300, 330), (420, 352), (560, 336), (700, 350)):
        for i, col in enumerate((BERRY, "#ffffff", pal.UI_ACCENT)):
            out.append(circle(x + i * 9, y + (i % 2) * 5, 2.6, col, OUTLINE, 1))
    out.append(path("M-10 372Q200 350 420 368T810 360L810 392L-10 392Z", mix(pal.FOREST_HILL_NEAR, LEAVES, 0.3),
                    OUTLINE, 2.5))
    # the ravine under the earth, seen only through holes
    out.append(rect(0, 390, w, 90, doc.linear([(0, shade(EARTH, 0.45)), (1, "#160f0a")]), None, 0))
    rng = random.Random(3)
    for x in range(20, w, 70):
        length = rng.uniform(20, 50)
        out.append(path(f"M{x} 390Q{num(x + rng.uniform(-12, 12))} {num(390 + length * 0.6)} {num(x + rng.uniform(-8, 8))} {num(390 + length)}",
                        "none", shade(TRUNK, 0.35), 3))
    for x in range(40, w, 110):
        out.append(ellipse(x, 470, rng.uniform(20, 34), 12, shade(STONE, 0.6), None, 0))
    doc.frame(w, h, "".join(out))


def hill_y(pts, x):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x <= x1:
            t = (x - x0) / (x1 - x0)
            t = (1 - math.cos(t * math.pi)) / 2
            return y0 + (y1 - y0) * t
    return pts[-1][1]


def hill(doc, pts, bottom, colour, light, sw):
    d = [f"M{num(pts[0][0])} {num(bottom)}L{num(pts[0][0])} {num(pts[0][1])}"]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx = (x0 + x1) / 2
        d.append(f"C{num(mx)} {num(y0)} {num(mx)} {num(y1)} {num(x1)} {num(y1)}")
    d.append(f"L{num(pts[-1][0])} {num(bottom)}Z")
    fill = doc.linear([(0, light), (0.35, colour), (1, shade(colour, 0.18))])
    return path("".join(d), fill, OUTLINE, sw)


def cloud(cx, cy, s):
    d = smooth_d([(cx - 40 * s, cy + 12 * s), (cx - 30 * s, cy - 6 * s), (cx - 10 * s, cy - 18 * s),
                  (cx + 12 * s, cy - 16 * s), (cx + 30 * s, cy - 4 * s), (cx + 44 * s, cy + 12 * s)])
    return (path(d, "#ffffff", "#8cc8ea", 2)
            + path(f"M{num(cx - 34 * s)} {num(cy + 10 * s)}L{num(cx + 38 * s)} {num(cy + 10 * s)}", "none", "#d7eefb", 3))


# ---------------------------------------------------------------- near layer

TRUNKS = [  # x centre, width at the base, haze (farther trees paler and thinner)
    (40, 46, 0.18), (190, 30, 0.36), (330, 54, 0.16), (505, 34, 0.34), (620, 48, 0.2), (745, 28, 0.38)]


def near_layer(doc):
    w, h = NEAR
    ground = 390
    out = []
    # shafts of light through the canopy
    for x in (120, 420, 690):
        out.append(polygon([(x, 60), (x + 40, 60), (x + 150, ground), (x + 70, ground)], "#fffbe0", None, 0,
                           opacity=0.18))
    # paler trees first, nearer ones over them
    for x, bw, hz in sorted(TRUNKS, key=lambda t: -t[2]):
        out.append(tile_x(w, x, lambda xx, bw=bw, hz=hz: trunk(doc, xx, bw, ground, hz), bw / 2 + 18))
    # canopy band across the top, wrapping over the tile edge
    rng = random.Random(17)
    blobs = []
    x = 0
    while x < w:
        r = rng.uniform(48, 70)
        blobs.append((x, rng.uniform(-26, 14), r, rng.uniform(0.12, 0.3)))
        x += r * rng.uniform(1.2, 1.7)
    for bx, by, r, hz in blobs:
        out.append(tile_x(w, bx, lambda xx, by=by, r=r, hz=hz: canopy_blob(xx, by, r, hz), r * 1.3))
    for bx, by, r, hz in blobs[::2]:
        out.append(tile_x(w, bx, lambda xx, by=by, r=r: vine(xx + r * 0.3, by + r * 0.8, 60 + r), r * 0.3 + 12))
    # undergrowth along the ground
    rng = random.Random(23)
    x = 10
    while x < w - 20:
        kind = rng.random()
        if kind < 0.5:
            out.append(bush(x, ground + 6, rng.uniform(22, 34), rng.randint(0, 999)))
        elif kind < 0.8:
            out.append(fern(x, ground + 4, rng.uniform(26, 40), rng.randint(0, 999)))
        else:
            out.append(mushrooms(x, ground + 4))
        x += rng.uniform(60, 110)
    doc.frame(w, h, "".join(out))


def trunk(doc, x, bw, ground, hz):
    top_w = bw * 0.7
    col = haze(TRUNK, hz)
    edge = mix(OUTLINE, SKY, hz)
    d = (f"M{num(x - top_w / 2)} -10L{num(x + top_w / 2)} -10L{num(x + bw / 2)} {ground - 30}"
         f"Q{num(x + bw / 2 + 4)} {ground - 6} {num(x + bw / 2 + 16)} {ground + 6}L{num(x - bw / 2 - 16)} {ground + 6}"
         f"Q{num(x - bw / 2 - 4)} {ground - 6} {num(x - bw / 2)} {ground - 30}Z")
    light = (f"M{num(x - top_w * 0.28)} -10L{num(x - top_w * 0.05)} -10L{num(x - bw * 0.08)} {ground - 20}"
             f"L{num(x - bw * 0.36)} {ground - 20}Z")
    dark = (f"M{num(x + top_w * 0.22)} -10L{num(x + top_w / 2)} -10L{num(x + bw / 2)} {ground - 30}"
            f"Q{num(x + bw / 2 + 3)} {ground - 8} {num(x + bw / 2 + 14)} {ground + 4}L{num(x + bw * 0.3)} {ground + 4}Z")
    out = [path(d, col, edge, 2.5), path(light, tint(col, 0.14), None, 0), path(dark, shade(col, 0.14), None, 0)]
    rng = random.Random(int(x * 7 + bw))
    for i in range(6):
        y = rng.uniform(40, ground - 50)
        dx = rng.uniform(-bw * 0.25, bw * 0.25)
        out.append(path(f"M{num(x + dx)} {num(y)}q{num(rng.uniform(-3, 3))} 14 0 {num(rng.uniform(18, 30))}", "none",
                        shade(col, 0.3), 2))
    out.append(ellipse(x + bw * 0.1, ground - 120 - bw, bw * 0.13, bw * 0.2, shade(col, 0.45), edge, 1.5))
    return "".join(out)


def canopy_blob(x, y, r, hz):
    col = haze(LEAVES_LIGHT, hz)
    edge = mix(OUTLINE, SKY, hz + 0.05)
    return (outlined_scallop(x, y, r, r * 0.8, 9, 7, 0.3, col, edge, 2.5)
            + path(scallop_d(x - r * 0.15, y - r * 0.2, r * 0.55, r * 0.4, 7, 5), haze(LEAVES_TOP, hz), None, 0,
                   opacity=0.8))


def vine(x, y, length):
    col = haze(LEAVES, 0.35)
    out = [path(f"M{num(x)} {num(y)}Q{num(x + 8)} {num(y + length / 2)} {num(x)} {num(y + length)}", "none",
                haze(TRUNK, 0.4), 2)]
    for i in range(1, 5):
        yy = y + length * i / 5
        out.append(ellipse(x + (4 if i % 2 else -4) + 3, yy, 5, 2.6, col, None, 0,
                           transform=f"rotate({30 if i % 2 else -30} {num(x + 3)} {num(yy)})"))
    return "".join(out)


def bush(x, base, r, seed):
    col = haze(LEAVES_LIGHT, 0.22)
    out = [outlined_scallop(x, base - r * 0.5, r, r * 0.6, 7, 6, 0.2, col, SOFT, 2.5),
           path(scallop_d(x - r * 0.2, base - r * 0.75, r * 0.5, r * 0.28, 5, 4), haze(LEAVES_TOP, 0.2), None, 0)]
    rng = random.Random(seed)
    for i in range(3):
        out.append(circle(x + rng.uniform(-r * 0.6, r * 0.6), base - rng.uniform(r * 0.3, r * 0.8), 2.5,
                          haze(BERRY, 0.2), SOFT, 1))
    return "".join(out)


def fern(x, base, size, seed):
    rng = random.Random(seed)
    out = []
    for i in range(5):
        a = math.radians(-90 + (i - 2) * 28 + rng.uniform(-5, 5))
        tx, ty = x + math.cos(a) * size, base + math.sin(a) * size
        cx, cy = x + math.cos(a) * size * 0.5 - 6, base + math.sin(a) * size * 0.5 - 8
        out.append(path(f"M{num(x)} {num(base)}Q{num(cx)} {num(cy)} {num(tx)} {num(ty)}", "none", haze(LEAVES, 0.25), 5))
        out.append(path(f"M{num(x)} {num(base)}Q{num(cx)} {num(cy)} {num(tx)} {num(ty)}", "none", haze(LEAVES_LIGHT, 0.2), 2.5))
    return "".join(out)


def mushrooms(x, base):
    out = []
    for dx, s in ((0, 1.0), (12, 0.7)):
        cx = x + dx
        out.append(rect(cx - 3 * s, base - 12 * s, 6 * s, 12 * s, haze("#fff1d6", 0.15), SOFT, 1.5))
        out.append(path(f"M{num(cx - 10 * s)} {num(base - 11 * s)}Q{num(cx)} {num(base - 26 * s)} {num(cx + 10 * s)} {num(base - 11 * s)}Z",
                        haze(BERRY, 0.2), SOFT, 2))
        out.append(circle(cx - 3 * s, base - 17 * s, 1.8 * s, "#ffffff", None, 0))
    return "".join(out)


# ---------------------------------------------------------------- earth

def earth_body(doc, w, h):
    return rect(-1, 0, w + 2, h, doc.linear([(0, EARTH), (0.5, shade(EARTH, 0.2)), (1, shade(EARTH, 0.5))]), None, 0)


def grass_top(doc, w, x0=-1, x1=None):
    """The grass strip: a light top edge and a scalloped hem whose period divides the tile width."""
    x1 = w + 1 if x1 is None else x1
    d = [f"M{num(x0)} 0L{num(x1)} 0L{num(x1)} 12"]
    x = x1
    step = 12.5
    while x > x0:
        nx = max(x0, x - step)
        d.append(f"Q{num((x + nx) / 2)} 22 {num(nx)} 12")
        x = nx
    d.append("Z")
    return (path("".join(d), doc.linear([(0, GRASS_LIGHT), (1, GRASS)]), None, 0)
            + line(x0, 1.5, x1, 1.5, OUTLINE, 3)
            + line(x0, 5, x1, 5, "#ffffff", 1.5, opacity=0.35))


def stones(items):
    out = []
    for x, y, rx, ry in items:
        out.append(ellipse(x, y, rx, ry, STONE, OUTLINE, 2))
        out.append(ellipse(x - rx * 0.3, y - ry * 0.35, rx * 0.35, ry * 0.25, "#ffffff", None, 0, opacity=0.4))
    return "".join(out)


def ground_piece(doc):
    w, h = GROUND
    out = [earth_body(doc, w, h)]
    out.append(path("M-1 52Q25 46 50 52T101 52", "none", shade(EARTH, 0.3), 2))
    out.append(path("M-1 80Q25 74 50 80T101 80", "none", shade(EARTH, 0.45), 2))
    out.append(path("M30 22Q34 36 26 44M26 44Q20 50 24 58", "none", shade(TRUNK, 0.25), 2.5))
    out.append(stones([(70, 36, 9, 6), (18, 70, 7, 5), (82, 66, 5, 4), (50, 90, 10, 6)]))
    for x, y in ((46, 30), (62, 58), (8, 40), (90, 88), (36, 74)):
        out.append(circle(x, y, 1.8, tint(EARTH, 0.3), None, 0))
    out.append(grass_top(doc, w))
    doc.frame(w, h, "".join(out))


def edge_piece(doc, mirror):
    """The earth beside a hole: its hole side is a crumbly cliff under a curling grass lip."""
    w, h = EDGE
    cliff = [(36, 8), (38, 20), (34, 32), (36, 46), (31, 58), (34, 72), (29, 86), (32, 100), (32, 104)]
    outline = [(-2, 0), (33, 0)] + cliff + [(-2, 104)]
    clip = doc.clip(path(poly_d(outline), "#000", None, 0), key=("edge",))
    inner = [earth_body(doc, w, h + 4),
             path("M-1 52Q15 47 38 52", "none", shade(EARTH, 0.3), 2),
             path("M-1 80Q15 75 38 80", "none", shade(EARTH, 0.45), 2),
             polygon([(28, 10)] + cliff[1:] + [(24, 104), (26, 60)], shade(EARTH, 0.35), None, 0, opacity=0.6),
             stones([(14, 38, 7, 5), (12, 76, 6, 4)]),
             circle(24, 60, 1.8, tint(EARTH, 0.3), None, 0)]
    out = [group("".join(inner), clip=clip),
           path(poly_d(cliff, closed=False), "none", OUTLINE, 3)]
    # grass strip that rolls over the edge
    out.append(path("M-1 0L30 0Q40 0 39 8Q38 16 30 15Q24 22 18 13Q12 22 6 13Q0 22 -1 12Z",
                    doc.linear([(0, GRASS_LIGHT), (1, GRASS)]), None, 0))
    out.append(path("M-1 1.5L30 1.5Q38.5 1.5 38 8.5Q37 15 30 15", "none", OUTLINE, 3))
    out.append(line(-1, 5, 30, 5, "#ffffff", 1.5, opacity=0.35))
    out.append(path("M32 15Q33 22 30 26", "none", GRASS, 2.5))
    body = "".join(out)
    if mirror:
        body = group(body, transform=f"translate({w} 0) scale(-1 1)")
    doc.frame(w, h, body)


# ---------------------------------------------------------------- trees

def outlined_scallop(cx, cy, rx, ry, n, depth, phase, colour, edge=OUTLINE, sw=3):
    """A scalloped mass with its outline laid under it as a slightly larger dark copy: two fills rasterise in
    half the time of one stroked curve."""
    return (path(scallop_d(cx, cy, rx + sw, ry + sw, n, depth, phase), edge, None, 0)
            + path(scallop_d(cx, cy, rx, ry, n, depth, phase), colour, None, 0))


def leaf_mass(cx, cy, rx, ry, n, colour, light, seed, sw=3):
    phase = random.Random(seed).uniform(0, 1)
    return (outlined_scallop(cx, cy, rx, ry, n, min(rx, ry) * 0.22, phase, colour, OUTLINE, sw)
            + ellipse(cx - rx * 0.18, cy - ry * 0.28, rx * 0.5, ry * 0.36, light, None, 0, opacity=0.9))


def berries(points, r=4.5):
    return (path("".join(circle_d(x, y, r) for x, y in points), BERRY, OUTLINE, 1.8)
            + path("".join(circle_d(x - r * 0.33, y - r * 0.33, r * 0.3) for x, y in points), "#ffffff", None, 0))


def branch(d, width):
    """A bough as a fat outlined stroke: outline under, bark over, a light edge along it."""
    return (path(d, "none", OUTLINE, width + 6) + path(d, "none", TRUNK, width)
            + path(d, "none", tint(TRUNK, 0.2), width * 0.25, opacity=0.8))


def drip(x, y_end, half=9, tilt=0.0):
    """A leaf hanging point-down from the crown's hem, turned tilt degrees about its stalk."""
    top = y_end - half * 2.4
    leaf = (path(f"M{num(x - half)} {num(top)}Q{num(x)} {num(2 * y_end - top)} {num(x + half)} {num(top)}"
                 f"Q{num(x)} {num(top + half * 0.9)} {num(x - half)} {num(top)}Z", LEAVES_LIGHT, OUTLINE, 2.5)
            + path(f"M{num(x)} {num(top + half * 0.6)}L{num(x)} {num(y_end - half * 0.6)}", "none",
                   shade(LEAVES_LIGHT, 0.25), 1.5))
    return group(leaf, transform=f"rotate({num(tilt)} {num(x)} {num(top)})") if tilt else leaf


def ribbon_d(spine, half_widths):
    """A tapering limb along a spine: the outline through both its edges (for the hanging trunk)."""
    left, right = [], []
    for i, ((x, y), hw) in enumerate(zip(spine, half_widths)):
        (ax, ay), (bx, by) = spine[max(i - 1, 0)], spine[min(i + 1, len(spine) - 1)]
        length = math.hypot(bx - ax, by - ay) or 1.0
        nx, ny = (by - ay) / length, -(bx - ax) / length
        left.append((x - nx * hw, y - ny * hw))
        right.append((x + nx * hw, y + ny * hw))
    return left, right


def root(spine, thick, thin):
    """A root wound over the trunk, tapering from thick to thin along its spine."""
    n = len(spine)
    widths = [thick + (thin - thick) * i / (n - 1) for i in range(n)]
    left, right = ribbon_d(spine, widths)
    light, _ = ribbon_d(spine, [w * 0.6 for w in widths])
    centre, _ = ribbon_d(spine, [w * 0.05 for w in widths])
    return (path(smooth_d(left + right[::-1], tension=0.4), tint(TRUNK, 0.08), OUTLINE, 2.5)
            + path(smooth_d(light + centre[::-1], tension=0.4), tint(TRUNK, 0.28), None, 0))


def hanging_vine(points, leaf_every=2, flip=False):
    """A vine dangling off a bough: a thin wavy stem with leaf pairs and a curl at its end."""
    d = smooth_d(points, closed=False)
    out = [path(d, "none", OUTLINE, 4.5), path(d, "none", shade(LEAVES, 0.1), 2)]
    leaves = []
    for i, (x, y) in enumerate(points[1:-1], start=1):
        if i % leaf_every:
            continue
        side = -1 if (i // leaf_every + flip) % 2 else 1
        tip = (x + side * 7, y + 1)
        leaves.append(f"M{num(x)} {num(y)}Q{num(x + side * 4)} {num(y - 6)} {num(tip[0])} {num(tip[1])}"
                      f"Q{num(x + side * 4)} {num(y + 4)} {num(x)} {num(y)}Z")
    out.append(path("".join(leaves), LEAVES_LIGHT, OUTLINE, 1.8))
    return "".join(out)


def hanging_berries(points, r=4):
    """Berries dangling on short stalks under a hem."""
    stalks = "".join(f"M{num(x)} {num(y - r - 6)}Q{num(x + 2)} {num(y - r - 2)} {num(x)} {num(y - r + 1)}"
                     for x, y in points)
    return path(stalks, "none", OUTLINE, 2) + berries(points, r)


def big_tree_parts():
    """An old tree hanging from the canopy above: a thick gnarled trunk, roots wound round it, dropping into a
    tall crown of leaf clumps that cascade from side to side, vines trailing off its boughs. Narrow, because its
    box is what the hero collides with."""
    w = TREE_BIG[0]
    cx = w / 2

    # the trunk: a broad root mass where it leaves the canopy, twisting as it narrows into the crown
    spine = [(cx, -8), (cx - 2, 16), (cx + 2, 40), (cx - 2, 64), (cx + 1, 86), (cx, 108)]
    half = [31, 24, 19.5, 17, 15.5, 15]
    left, right = ribbon_d(spine, half)
    light_l, _ = ribbon_d(spine, [h * 0.8 for h in half])
    light_r, _ = ribbon_d(spine, [h * 0.4 for h in half])
    _, dark_l = ribbon_d(spine, [h * 0.45 for h in half])
    _, dark_r = ribbon_d(spine, [h * 0.88 for h in half])
    bark = shade(TRUNK, 0.32)
    canopy = mix(LEAVES, LEAVES_LIGHT, 0.3)
    trunk_svg = (path(smooth_d(left + right[::-1], tension=0.35), TRUNK, OUTLINE, 3)
                 + path(smooth_d(light_l + light_r[::-1], tension=0.35), tint(TRUNK, 0.16), None, 0)
                 + path(smooth_d(dark_l + dark_r[::-1], tension=0.35), shade(TRUNK, 0.16), None, 0)
                 + path(f"M{cx - 12} 14Q{cx - 7} 30 {cx - 11} 46M{cx + 9} 20Q{cx + 13} 38 {cx + 8} 56"
                        f"M{cx - 7} 62Q{cx - 3} 78 {cx - 6} 96M{cx + 7} 70Q{cx + 10} 84 {cx + 6} 100",
                        "none", bark, 2.2)
                 # roots that wound round the trunk long ago
                 + root([(cx - 27, -4), (cx - 24, 14), (cx - 12, 28), (cx + 4, 36), (cx + 13, 48), (cx + 11, 66)],
                        4.5, 1.2)
                 + root([(cx + 26, -4), (cx + 24, 8), (cx + 17, 18), (cx + 11, 22)], 4, 1.2)
                 + root([(cx - 15, 50), (cx - 17, 64), (cx - 13, 78), (cx - 7, 88)], 3.2, 1)
                 + ellipse(cx + 2, 50, 4.5, 6.5, shade(TRUNK, 0.55), OUTLINE, 2)
                 + ellipse(cx + 4, 90, 3, 4.5, shade(TRUNK, 0.55), OUTLINE, 1.8)
                 # the leaves of the canopy it hangs from
                 + leaf_mass(cx, -14, 36, 22, 10, canopy, LEAVES_TOP, 19))

    # the trunk runs on down through the crown, forking out to the clumps; it shows in the gaps between them
    inner = (branch(f"M{cx} 100Q{cx - 4} 140 {cx - 2} 180Q{cx} 220 {cx + 4} 260", 11)
             + branch(f"M{cx - 2} 150Q{cx - 14} 158 12 150", 5) + branch(f"M{cx} 196Q{cx + 14} 204 64 196", 5))

    dark = shade(LEAVES, 0.1)
    mid_green = mix(LEAVES, LEAVES_LIGHT, 0.45)
    # clumps back to front, cascading from side to side: the shaded ones behind, lighter toward the bottom
    clumps = [  # x, y, rx, ry, bumps, fill, highlight, berries, berries dangling
        (21, 118, 16, 18, 7, dark, LEAVES, [], []),
        (57, 126, 15, 20, 7, dark, LEAVES, [], [(61, 150)]),
        (15, 198, 12, 22, 7, dark, LEAVES, [], []),
        (61, 226, 12, 21, 7, dark, LEAVES, [(64, 232)], []),
        (54, 182, 17, 21, 7, mix(LEAVES, LEAVES_LIGHT, 0.15), LEAVES_LIGHT, [(58, 176)], []),
        (39, 144, 27, 24, 10, mix(LEAVES, LEAVES_LIGHT, 0.25), LEAVES_TOP, [(27, 152)], []),
        (28, 208, 21, 24, 9, mid_green, LEAVES_TOP, [], [(18, 236)]),
        (47, 248, 22, 22, 9, mix(LEAVES, LEAVES_LIGHT, 0.7), LEAVES_TOP, [(56, 252)], []),
        (31, 280, 19, 19, 8, LEAVES_LIGHT, LEAVES_TOP, [(24, 278)], []),
    ]
    vines = (hanging_vine([(12, 150), (9, 164), (12, 180), (9, 196), (12, 212), (10, 226), (14, 230)])
             + hanging_vine([(64, 196), (67, 210), (64, 226), (67, 242), (64, 258), (66, 272), (62, 276)],
                            flip=True))
    # the crown's shaded depths, so the clumps read as one crown rather than loose balls
    deep = shade(LEAVES, 0.24)
    parts = [{"svg": outlined_scallop(x, y, rx, ry, 9, 5, phase, deep), "pivot": (x, y), "vel": (vx, 1),
              "spin": 0, "shrink": 0.3, "weight": 0.8}
             for x, y, rx, ry, phase, vx in ((cx, 150, 30, 40, 0.2, -1), (cx, 232, 27, 40, 0.5, 1))]
    parts += [{"svg": inner, "pivot": (cx, 180), "vel": (0, 3), "spin": 5, "shrink": 0.14, "weight": 1.1},
              {"svg": trunk_svg, "pivot": (cx, 30), "vel": (0, -3), "shrink": 0.12, "weight": 0.0}]
    for i, (x, y, rx, ry, n, fill, light, dots, hanging) in enumerate(clumps):
        svg = leaf_mass(x, y, rx, ry, n, fill, light, 31 + i)
        if dots:
            svg += berries(dots, 4)
        if hanging:
            svg += hanging_berries(hanging, 4)
        if i == len(clumps) - 1:
            svg += drip(24, 306, 5.5, 24) + drip(40, 308, 5.5, -24) + drip(32, 318, 7)
        # each clump flies out from the crown's middle: sideways a little (the box is narrow), up or down more
        dx, dy = (x - cx) / 20, (y - 200) / 60
        parts.append({"svg": svg, "pivot": (x, y), "vel": (dx * 3, dy * 4), "spin": dx * 12 + (6 if i % 2 else -6),
                      "shrink": 0.15 if rx < 20 else 0.14, "weight": 1.0})
    parts.append({"svg": vines, "pivot": (cx, 200), "vel": (0, 2), "shrink": 0.16, "weight": 1.3})
    return parts


def tier_d(by, hw, th):
    return (f"M{40 - hw} {by}Q{40 - hw * 0.5} {by - th * 0.45} {40 - 4} {by - th - 6}Q40 {by - th - 10} {40 + 4} {by - th - 6}"
            f"Q{40 + hw * 0.5} {by - th * 0.45} {40 + hw} {by}Q{40 + hw * 0.5} {by + 6} 40 {by + 2}Q{40 - hw * 0.5} {by + 6} {40 - hw} {by}Z")


def mid_tree_parts():
    """A young fir: three tiers on a short trunk."""
    trunk_svg = path("M35 66L45 66L46 90Q52 94 56 96L24 96Q28 94 34 90Z", TRUNK, OUTLINE, 3)
    parts = [{"svg": ellipse(40, 92, 30, 4, pal.SHADOW, None, 0), "pivot": (40, 92), "weight": 0.0,
              "shrink": 0.3},
             {"svg": trunk_svg, "pivot": (40, 92), "vel": (1.5, 0), "spin": 14, "shrink": 0.1, "weight": 0.0}]
    tiers = [(70, 38, 30, (-6, -1.5), -18), (50, 31, 24, (6, -2.5), 22), (30, 24, 20, (-1, -3.5), -30)]
    for i, (by, hw, th, vel, spin) in enumerate(tiers):
        svg = path(tier_d(by, hw, th), LEAVES if i % 2 == 0 else shade(LEAVES, 0.06), OUTLINE, 3)
        svg += path(f"M{40 - hw * 0.55} {by - 5}Q{40 - hw * 0.3} {by - th * 0.5} 38 {by - th - 3}", "none",
                    LEAVES_TOP, 3, opacity=0.8)
        if i == 2:
            svg += path("M28 18L40 6L52 18", "none", tint(LEAVES_TOP, 0.2), 2)
        cone = [(24, 62), (56, 44), (30, 40)][i]
        svg += ellipse(cone[0], cone[1], 3.5, 5, "#b07a45", OUTLINE, 1.5)
        parts.append({"svg": svg, "pivot": (40, by - th / 2), "vel": vel, "spin": spin, "shrink": 0.13, "weight": 0.7})
    return parts


def small_tree_parts():
    """A round berry shrub-tree."""
    trunk_svg = (path("M28 44L36 44L37 66Q42 69 46 71L18 71Q22 69 27 66Z", TRUNK, OUTLINE, 3)
                 + path("M36 52Q44 48 46 40", "none", OUTLINE, 6) + path("M36 52Q44 48 46 40", "none", TRUNK, 3))
    main = leaf_mass(32, 28, 26, 22, 8, LEAVES_LIGHT, LEAVES_TOP, 9) + berries([(22, 30), (36, 20), (16, 40)], 3.6)
    side = leaf_mass(48, 38, 11, 9, 6, LEAVES, LEAVES_LIGHT, 10, 2.5) + berries([(47, 36)], 3.2)
    return [
        {"svg": ellipse(32, 69, 26, 3.5, pal.SHADOW, None, 0), "pivot": (32, 69), "weight": 0.0,
         "shrink": 0.3},
        {"svg": trunk_svg, "pivot": (32, 70), "vel": (-1, 0), "spin": -12, "shrink": 0.1, "weight": 0.0},
        {"svg": main, "pivot": (32, 28), "vel": (-3, -2.5), "spin": -16, "shrink": 0.13, "weight": 0.6},
        {"svg": side, "pivot": (48, 38), "vel": (3, -2), "spin": 30, "shrink": 0.13, "weight": 0.6},
    ]


SHOWN_BREAK_FRAMES = 6     # the game hides a felled tree on the seventh step


def tree_break(doc, parts, size, centre, seed, blow, crack, steps, hanging):
    """The pet's blow fells a tree: a cut and a crack, then the crown's masses fly apart and shrink away into
    a shower of leaves.

    Frames after the sixth are never shown (the tree is hidden by then) but keep the count the game expects,
    so they hold only the last few leaves."""
    w, h = size
    span = min(w, h)
    leaves = [LEAVES_LIGHT, LEAVES_TOP, LEAVES, BERRY]
    gravity = 1.6 if hanging else 0.6
    count = 12 if hanging else 8
    spread = span * (0.1 if hanging else 0.13)
    for k in range(1, steps + 1):
        if k > SHOWN_BREAK_FRAMES:
            doc.frame(w, h, debris(centre[0], centre[1], k, 4, seed + 5, spread, gravity * 0.6, leaves, 3.0, size,
                                   shape="leaf", alpha=0.1))
            continue
        body = []
        if k <= 2:
            body.append(burst_star(centre[0], centre[1], span * 0.55, span * 0.22, 9, "#fff3a8", 0.75 if k == 1 else 0.35))
        body.append(parts.frame(0.35 if k == 1 else k - 1.0, gravity))
        if k <= 3:
            body.append(path(crack, "none", OUTLINE, 3, opacity=1.0 if k < 3 else 0.5))
            body.append(path(crack, "none", "#fff3a8", 1.2, opacity=1.0 if k < 3 else 0.5))
        if k == 1:
            body.append(slash(*blow, 3.4))
            body.append(sparkle(blow[0] + 5, blow[1] + 5, 8))
            body.append(sparkle(blow[2] - 3, blow[3] - 3, 5))
        body.append(debris(centre[0], centre[1], k, count, seed + 5, spread, gravity * 0.6, leaves,
                           5.0 if hanging else 3.6, size, shape="leaf", alpha=min(1.0, 1.15 - k / 6.5)))
        if not hanging and k >= 2:
            body.append(puff(w / 2, h - 12, span * (0.16 + 0.035 * k), "#ffffff", max(0.0, 0.65 - 0.09 * k), seed + k))
        if 2 <= k <= 5:
            body.append(sparkle(centre[0] + span * 0.3, centre[1] - span * 0.25 - k * 2, 4.5, opacity=1 - k / 6))
            body.append(sparkle(centre[0] - span * 0.32, centre[1] - span * 0.05 - k * 3, 3.5, opacity=1 - k / 6))
        doc.frame(w, h, "".join(body))


def tree(doc, name, size, part_list, centre, seed, blow, crack, steps, hanging=False):
    parts = Parts(doc, name, part_list)
    doc.frame(size[0], size[1], parts.whole())
    tree_break(doc, parts, size, centre, seed, blow, crack, steps, hanging)


def build():
    doc = Doc(SYMBOL)
    far_layer(doc)                       # 0
    near_layer(doc)                      # 1
    ground_piece(doc)                    # 2
    edge_piece(doc, mirror=False)        # 3: left of a hole, cliff on its right
    edge_piece(doc, mirror=True)         # 4: right of a hole, cliff on its left
    tree(doc, "treeBig", TREE_BIG, big_tree_parts(), (38, 200), 61, (4, 150, 72, 250),            # 5-13
         "M25 82L31 76L37 84L43 76L51 82", 8, hanging=True)
    tree(doc, "treeMid", TREE_MID, mid_tree_parts(), (40, 48), 71, (6, 26, 74, 78),               # 14-22
         "M33 80L36 76L39 81L42 76L47 80", 8)
    tree(doc, "treeSmall", TREE_SMALL, small_tree_parts(), (32, 34), 81, (6, 14, 58, 58),          # 23-30
         "M26 58L29 54L32 59L35 54L38 58", 7)
    return doc
