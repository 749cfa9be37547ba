"""The collectibles: three point orbs, the QuibPowa coin and the health hearts, each with its pick-up burst.

Built by stages.py. Every frame of an item is the item's own size, because the game takes the pick-up
rectangle from frame 0 and shows every frame at the same top-left corner: the bursts play inside that box.
Items are at most 40 tall so that the low pairs under a hanging obstacle (20 and 30 above the ground)
stay clear of its bottom edge (70 above the ground) and touch the sliding hero (55 tall).
"""

import math

import palette as pal
from stage_svg import (OUTLINE, Doc, circle, ellipse, group, num, path, polygon, shade, sparkle, sparkle_d, star_points,
                       text_d, tint, use)

ORB = (40, 40)
COIN = (44, 44)
HEART = (48, 44)

HEART_D = ("M24 39C20 35 6 27 5 16C4 9 9 5 14.5 5C19 5 22 8 24 11C26 8 29 5 33.5 5C39 5 44 9 43 16"
           "C42 27 28 35 24 39Z")


def orb(doc, colour, points, cx=20, cy=20, r=14):
    body = doc.radial([(0, tint(colour, 0.7)), (0.55, colour), (1, shade(colour, 0.3))], 0.4, 0.35, 0.7, 0.35, 0.3)
    out = [ellipse(cx, cy + r + 3, r * 0.7, 2.2, pal.SHADOW, None, 0),
           circle(cx, cy, r, body, OUTLINE, 2.5),
           circle(cx, cy, r - 4.5, "none", tint(colour, 0.45), 1.5, opacity=0.7),
           polygon(star_points(cx, cy + 0.5, 6.5, 2.8, points), "#ffffff", shade(colour, 0.35), 1.2),
           ellipse(cx - 5, cy - 6, 4.5, 2.8, "#ffffff", None, 0, opacity=0.8, transform=f"rotate(-35 {cx - 5} {cy - 6})"),
           sparkle(cx + 12, cy - 11, 4)]
    return "".join(out)


def late_fade(t, hold=0.45):
    """Full strength for the first part of a burst, then a linear fade to nothing at its end."""
    return 1.0 if t <= hold else max(0.0, (1.0 - t) / (1.0 - hold))


def ring_sparks(cx, cy, radius, count, size, colour, opacity, phase=0.0, limit=None):
    """Twinkles evenly round a circle, as one path element."""
    if opacity <= 0.02:
        return ""
    r = radius if limit is None else min(radius, limit)
    d = "".join(sparkle_d(cx + math.cos(phase + 2 * math.pi * i / count) * r,
                          cy + math.sin(phase + 2 * math.pi * i / count) * r, size) for i in range(count))
    return path(d, colour, None, 0, opacity=None if opacity >= 1 else float(opacity))


def orb_symbol(symbol, colour, points):
    """Frame 0 the orb; frames 1-13 it pops: a flash, a growing ring and a spray of twinkles, all fading.

    The game shows frames 1-12 and hides the orb on the thirteenth step."""
    doc = Doc(symbol)
    w, h = ORB
    doc.symbol_def("orb", orb(doc, colour, points))
    doc.frame(w, h, use("orb"))
    for k in range(1, 14):
        t = k / 12.0
        out = []
        if k <= 6:
            s = [1.12, 1.2, 1.0, 0.78, 0.55, 0.3][k - 1]
            out.append(use("orb", transform=f"translate(20 20) scale({num(s)}) translate(-20 -20)",
                           opacity=1.0 if k <= 3 else 1.0 - (k - 3) / 4.0))
            if k <= 2:
                out.append(circle(20, 20, 14 * s, "#ffffff", None, 0, opacity=0.55 if k == 1 else 0.3))
        rr = 10 + 8 * min(1.0, t * 1.6)
        out.append(circle(20, 20, rr, "none", tint(colour, 0.3), max(0.6, 3.2 * (1 - t)), opacity=max(0.0, 1 - t * 1.1)))
        out.append(ring_sparks(20, 20, 8 + 10 * math.sqrt(t), 6, max(1.5, 4.4 * (1 - t * 0.6)), "#ffffff",
                               late_fade(t), phase=0.3 + t * 0.6, limit=16))
        out.append(ring_sparks(20, 20, 5 + 10 * t, 6, max(1.2, 3.2 * (1 - t * 0.6)), tint(colour, 0.15),
                               late_fade(t, 0.3), phase=0.3 + math.pi / 6 - t * 0.4, limit=15))
        doc.frame(w, h, "".join(out))
    return doc


def coin(doc, cx=22, cy=22, r=17):
    face = doc.radial([(0, tint(pal.COIN, 0.55)), (0.6, pal.COIN), (1, pal.COIN_SHADE)], 0.4, 0.35, 0.75, 0.35, 0.3)
    q = text_d("Q", 20, cx, cy + 7.2, "middle")
    out = [ellipse(cx, cy + r + 2.5, r * 0.7, 2, pal.SHADOW, None, 0),
           circle(cx, cy + 1.5, r, pal.COIN_SHADE, OUTLINE, 2.5),
           circle(cx, cy, r, face, OUTLINE, 2.5),
           circle(cx, cy, r - 4, "none", pal.COIN_SHADE, 1.8),
           path(q, "#ffffff", None, 0, opacity=0.7, transform="translate(0.8 0.8)"),
           path(q, shade(pal.COIN_SHADE, 0.2), None, 0),
           path(f"M{cx - 11} {cy - 6}A12 12 0 0 1 {cx - 3} {cy - 12.5}", "none", "#ffffff", 2.5, opacity=0.85),
           sparkle(cx + 13, cy - 12, 4.5)]
    return "".join(out)


def coin_symbol():
    """Frame 0 the coin; frames 1-8 it flips up and bursts into golden twinkles (frames 1-7 are shown)."""
    doc = Doc("MEDIA_ItemNP")
    w, h = COIN
    doc.symbol_def("coin", coin(doc))
    doc.frame(w, h, use("coin"))
    for k in range(1, 9):
        t = k / 7.0
        out = []
        if k <= 5:
            sx = [0.7, 0.25, 0.7, 1.05, 0.6][k - 1]
            s = [1.08, 1.05, 1.0, 0.85, 0.6][k - 1]
            lift = [2, 4, 5, 6, 6][k - 1]
            out.append(use("coin", transform=f"translate(22 {22 - lift}) scale({num(sx * s)} {num(s)}) translate(-22 -22)",
                           opacity=1.0 if k <= 3 else 1 - (k - 3) / 3.0))
        if k <= 2:
            out.append(circle(22, 22 - 2 * k, 19, "#fff6c2", None, 0, opacity=0.5 / k))
        out.append(circle(22, 22, 11 + 9 * min(1.0, t * 1.3), "none", pal.COIN, max(0.8, 3.5 * (1 - t)),
                          opacity=max(0.0, 1 - t)))
        out.append(ring_sparks(22, 22, 9 + 10 * math.sqrt(t), 8, max(1.5, 4.6 * (1 - t * 0.6)), "#fff3a8",
                               late_fade(t, 0.4), phase=0.2 + t * 0.5, limit=18))
        doc.frame(w, h, "".join(out))
    return doc


def heart(doc, scale=1.0):
    fill = doc.radial([(0, tint(pal.HEALTH, 0.55)), (0.6, pal.HEALTH), (1, shade(pal.HEALTH, 0.3))], 0.38, 0.3, 0.8,
                      0.32, 0.25)
    body = [path(HEART_D, fill, OUTLINE, 3),
            path("M24 14L24 28M17 21L31 21", "none", OUTLINE, 7.5),
            path("M24 14L24 28M17 21L31 21", "none", "#ffffff", 4),
            ellipse(14, 12, 4.5, 3, "#ffffff", None, 0, opacity=0.8, transform="rotate(-30 14 12)")]
    if scale == 1.0:
        body.append(sparkle(41, 7, 4.5))
    return group("".join(body), transform=f"translate(24 22) scale({num(scale)}) translate(-24 -22)" if scale != 1.0 else None)


def small_heart_d(cx, cy, s):
    return (f"M{num(cx)} {num(cy + 6 * s)}C{num(cx - 2 * s)} {num(cy + 4 * s)} {num(cx - 6 * s)} {num(cy + 1 * s)} "
            f"{num(cx - 6 * s)} {num(cy - 2 * s)}C{num(cx - 6 * s)} {num(cy - 5 * s)} {num(cx - 2 * s)} {num(cy - 6 * s)} "
            f"{num(cx)} {num(cy - 3 * s)}C{num(cx + 2 * s)} {num(cy - 6 * s)} {num(cx + 6 * s)} {num(cy - 5 * s)} "
            f"{num(cx + 6 * s)} {num(cy - 2 * s)}C{num(cx + 6 * s)} {num(cy + 1 * s)} {num(cx + 2 * s)} {num(cy + 4 * s)} "
            f"{num(cx)} {num(cy + 6 * s)}Z")


def health_symbol():
    """Frame 0 the big heart, frame 1 the small one (same box, so both have the same pick-up rectangle);
    frames 2-13 the burst: the heart swells and fades while small hearts float up (frames 2-12 are shown)."""
    doc = Doc("MEDIA_ItemHealth")
    w, h = HEART
    doc.symbol_def("heart", heart(doc))
    doc.frame(w, h, use("heart"))
    doc.frame(w, h, ellipse(24, 41, 12, 2, pal.SHADOW, None, 0) + heart(doc, 0.66) + sparkle(36, 11, 3.5))
    for k in range(1, 13):
        t = k / 11.0
        out = []
        if k <= 6:
            s = [0.9, 1.1, 1.16, 1.0, 0.75, 0.45][k - 1]
            out.append(use("heart", transform=f"translate(24 22) scale({num(s)}) translate(-24 -22)",
                           opacity=1.0 if k <= 3 else 1 - (k - 3) / 4.0))
        if 2 <= k <= 3:
            out.append(path(HEART_D, "#ffffff", None, 0, opacity=0.45 / (k - 1),
                            transform=f"translate(24 22) scale({num([1.1, 1.16][k - 2])}) translate(-24 -22)"))
        out.append(circle(24, 22, 12 + 9 * min(1.0, t * 1.4), "none", tint(pal.HEALTH, 0.35), max(0.8, 3.5 * (1 - t)),
                          opacity=max(0.0, 1 - t)))
        for i, (x0, spd, s0) in enumerate(((10, 2.4, 0.9), (24, 3.0, 1.1), (38, 2.2, 0.8))):
            if k < 4:
                continue
            y = 36 - spd * (k - 2)
            if y < 6:
                continue
            sway = math.sin(k * 0.9 + i) * 2
            out.append(path(small_heart_d(x0 + sway, y, s0 * (0.8 + 0.04 * k)), tint(pal.HEALTH, 0.25), OUTLINE, 1.5,
                            opacity=max(0.0, min(1.0, 1.25 - t))))
        out.append(ring_sparks(24, 22, 8 + 11 * math.sqrt(t), 5, max(1.5, 4.2 * (1 - t * 0.6)), "#ffffff",
                               late_fade(t), phase=0.6 + t * 0.5, limit=18))
        doc.frame(w, h, "".join(out))
    return doc


def build():
    return [orb_symbol("MEDIA_ItemPoint1", pal.POINT_1, 4),
            orb_symbol("MEDIA_ItemPoint2", pal.POINT_2, 5),
            orb_symbol("MEDIA_ItemPoint3", pal.POINT_3, 6),
            coin_symbol(),
            health_symbol()]
