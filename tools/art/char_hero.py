"""Puts a hero's drawing into sheet frames and adds the motion effects (run tools/art/characters.py).

A hero module provides DIMS (its proportions for the shared skeleton), draw(painter, pose, skeleton) which
draws the figure and returns the head centre and radius, and face(painter, centre, size) for the small
face pictures of the hub.
"""

import math

import palette as P
from char_pose import FEET, GROUND, hero_poses, skeleton
from char_svg import Painter, dust, num, pt, speed_lines


def _flip_arc(p, pivot, angle):
    # a swoosh trailing the spin: a crescent of light behind the body's direction of travel
    r = 50
    a0 = math.radians(angle - 95 - 90)
    a1 = math.radians(angle - 15 - 90)
    pts_o = [(pivot[0] + r * math.cos(a0 + (a1 - a0) * t / 8), pivot[1] + r * math.sin(a0 + (a1 - a0) * t / 8))
             for t in range(9)]
    pts_i = [(pivot[0] + (r - 9 * math.sin(math.pi * t / 8)) * math.cos(a0 + (a1 - a0) * t / 8),
              pivot[1] + (r - 9 * math.sin(math.pi * t / 8)) * math.sin(a0 + (a1 - a0) * t / 8))
             for t in range(9)]
    p.poly(pts_o + pts_i[::-1], "#ffffff", None, 0, op=0.55, fx=True)


def _impact(p, c):
    pts = []
    for i in range(16):
        rr = 13 if i % 2 == 0 else 6
        a = math.radians(i * 22.5 + 8)
        pts.append((c[0] + rr * math.cos(a), c[1] + rr * math.sin(a)))
    p.poly(pts, "#fff27a", P.OUTLINE, 2, fx=True)
    p.circle(c, 3.5, "#ffffff", None, 0, fx=True)


def draw_back_fx(p, pose, sk):
    """Effects behind the figure."""
    for fx in pose["fx"]:
        kind = fx[0]
        if kind == "flip_arc":
            _flip_arc(p, fx[1], fx[2])
        elif kind == "slide_dust":
            k = fx[1]
            q = ((k - 1) % 5) / 5.0
            base_x = sk["hip"][0] - 8
            for j in range(3):
                t = (q + j / 3.0) % 1.0
                x = base_x - 6 - 34 * t
                y = GROUND - 4 - 9 * t
                dust(p, (x, y), 3 + 5 * t, op=0.75 * (1 - t) + 0.1)
            speed_lines(p, [((11, 98 + 2 * (k % 2)), (25, 98 + 2 * (k % 2))),
                            ((8, 110 - (k % 2)), (20, 110 - (k % 2)))], op=0.7)


def draw_front_fx(p, pose, sk, head):
    hc, hr = head
    for fx in pose["fx"]:
        kind = fx[0]
        if kind == "dust_step":
            x, y = fx[1]
            dust(p, (x - 8, y - 3), 3.2)
            dust(p, (x - 15, y - 5), 2.2, op=0.4)
        elif kind == "dust_jump":
            x, y = fx[1]
            dust(p, (x - 16, y - 3), 4.5)
            dust(p, (x + 13, y - 3), 4.0)
            dust(p, (x - 25, y - 6), 2.8, op=0.4)
            dust(p, (x + 22, y - 6), 2.5, op=0.4)
        elif kind == "dust_fall":
            x, y = fx[1]
            for dx, r, op in ((-44, 4.5, 0.6), (-54, 3, 0.4), (28, 5, 0.6), (40, 3.2, 0.4)):
                dust(p, (x + dx, y - r + 1), r, op)
        elif kind == "impact":
            _impact(p, (hc[0] + hr * 0.9, hc[1] - hr * 0.5))
        elif kind == "stars":
            k = fx[1]
            cx, cy = hc[0] - 2, hc[1] - hr - 3
            p.ellipse((cx, cy), 17, 5, "none", "#fff27a", 1.6, op=0.8, fx=True)
            for j in range(3):
                a = 2 * math.pi * (j / 3.0 + 0.13 * (k - 5))
                sc = (cx + 17 * math.cos(a), cy + 5 * math.sin(a))
                p.star(sc, 5.2 if math.sin(a) > 0 else 4.2, "#ffe14d", angle=20 * j + 15 * k, fx=True)


def render_pose(mod, pose, silhouette=None, shared=None):
    d = mod.DIMS
    sk = skeleton(d, pose)
    p = Painter(silhouette, shared)
    transforms = []
    if pose["squash"] != 1.0:
        s = pose["squash"]
        transforms.append(f"translate({num(FEET[0])} {num(GROUND)}) scale({1 + (1 - s) * 0.4:.3f} {s:.3f}) "
                          f"translate({num(-FEET[0])} {num(-GROUND)})")
    if pose["rot"]:
        transforms.append(f"rotate({num(pose['rot'])} {pt(pose['pivot'])})")
    if transforms:
        p.begin(" ".join(transforms))
    draw_back_fx(p, pose, sk)
    head = mod.draw(p, pose, sk)
    draw_front_fx(p, pose, sk, head)
    if transforms:
        p.end()
    return p.svg()


def sheet_frames(mod, shared):
    """The 39 frames of a hero sheet; parts they share are collected in `shared` (id -> markup)."""
    return [render_pose(mod, pose, None, shared) for pose in hero_poses(mod.DIMS)]
