"""Robo: a gloomy, boxy robot with a drooping antenna (run tools/art/characters.py, not this file)."""

import palette as P
from char_svg import OUT, add, num, pt, rot, shade, shoe

METAL = P.ROBO_METAL
METAL_SH = P.ROBO_METAL_SHADE
METAL_LT = shade(METAL, 1.35)
METAL_FAR = shade(METAL_SH, 0.85)
SCREEN = "#1f2a44"
GLOW = P.ROBO_SCREEN
BULB = "#ff6b5e"
BOOT = "#5b6378"
BOOT_FAR = shade(BOOT, 0.8)

DEFS = ('<radialGradient id="robo-bulb"><stop offset="0" stop-color="#ffd0c8" stop-opacity="0.9"/>'
        '<stop offset="1" stop-color="#ff6b5e" stop-opacity="0"/></radialGradient>')

HEAD_W, HEAD_H = 36.0, 27.0
HEAD_UP = 15.0
DROOP = 9.0       # the head hangs forward a little: he is not thrilled about running

DIMS = {
    "L": 32.0, "thigh": 16.5, "shin": 16.5, "ankle": 6.0, "foot": 11.0, "T": 30.0,
    "shoulder": 0.82, "upper": 12.5, "fore": 11.5, "hip_w": 3.5,
    "stride": 0.42, "lift": 0.42, "bob": 2.4, "run_lean": 8.0, "arm_swing": 40.0, "elbow": 70.0,
    "slide_lean": -80.0, "slide_hip": 12.0, "slide_head": 0.6, "slide_dx": 20.0,
    "lie_hip": 17.0, "lie_dx": 17.0, "fall_dx": 4.0, "lie_tilt": 18.0,
}


def _antenna(p, flow, droop_extra=0.0):
    """A thin stalk that rises from the crown and flops over backwards, its bulb hanging low."""
    top = -HEAD_H / 2 - 1
    base = (-3.0, top)
    apex = (-5.0, top - 12.0)
    # the floppy end swings further back (and lower) the faster he goes
    hang = rot((0.0, 9.0), 62 + flow * 0.9 + droop_extra)
    end = add(apex, hang)
    d = (f"M{pt(base)} C{pt((base[0], top - 9))} {pt((apex[0] + 3, apex[1] - 1))} {pt(apex)} "
         f"Q{pt(add(apex, (-2.5, -0.5)))} {pt(end)}")
    p.curve(d, OUT, 4.8)
    p.curve(d, METAL_SH, 2.0)
    p.circle(end, 7, "url(#robo-bulb)", None, 0, fx=True)
    p.circle(end, 3.6, BULB, OUT, 2.0)
    p.circle(add(end, (-1, -1.2)), 1.1, "#ffffff", None, 0, fx=True)
    p.rect(base[0] - 4, top - 2.5, 8, 4, METAL_SH, OUT, 2.0, rx=1.5)


def _eyes(p, mode, mouth_kind):
    far, near = (-1.0, -1.5), (10.0, -1.5)
    if mode in ("squeeze", "x"):
        for c, left in ((far, False), (near, True)):
            if mode == "x":
                k = 3.0
                p.line([(c[0] - k, c[1] - k), (c[0] + k, c[1] + k)], GLOW, 2.2)
                p.line([(c[0] - k, c[1] + k), (c[0] + k, c[1] - k)], GLOW, 2.2)
            else:
                s = -1 if left else 1
                p.line([(c[0] - 3 * s, c[1] - 3), (c[0] + 2.5 * s, c[1]), (c[0] - 3 * s, c[1] + 3)], GLOW, 2.2)
    elif mode == "closed":
        for c in (far, near):
            p.curve(f"M{pt((c[0] - 3.5, c[1] + 1))} Q{pt((c[0], c[1] - 2.5))} {pt((c[0] + 3.5, c[1] + 1))}", GLOW, 2.2)
    else:
        # gloomy: heavy lids slanting down towards the outside
        wide = mode == "wide" or mouth_kind == "o"
        for c, s in ((far, -1), (near, 1)):
            ry = 3.6 if wide else 2.6
            p.path(f"M{pt((c[0] - 3.6, c[1] - ry + 1.2 + (1.2 if s < 0 else 0)))} "
                   f"L{pt((c[0] + 3.6, c[1] - ry + 1.2 + (1.2 if s > 0 else 0)))} "
                   f"Q{pt((c[0] + 3.8, c[1] + ry + 0.8))} {pt((c[0], c[1] + ry + 0.8))} "
                   f"Q{pt((c[0] - 3.8, c[1] + ry + 0.8))} {pt((c[0] - 3.6, c[1] - ry + 1.2 + (1.2 if s < 0 else 0)))} Z",
                   GLOW, None, 0)
            p.circle((c[0] + 1.2, c[1] + 0.6), 1.0, "#e9fffc", None, 0, fx=True)
    x, y = 4.5, 6.5
    if mouth_kind in ("open", "grin", "o", "ouch"):
        if mouth_kind == "ouch":
            p.line([(x - 4, y), (x - 2, y - 1.5), (x, y), (x + 2, y - 1.5), (x + 4, y)], GLOW, 1.8)
        else:
            p.ellipse((x, y), 2.2, 2.0 if mouth_kind != "grin" else 1.6, "none", GLOW, 1.8)
    elif mouth_kind == "ko":
        p.line([(x - 4, y), (x - 1.5, y + 1.2), (x + 1.5, y - 1.2), (x + 4, y)], GLOW, 1.8)
    else:
        # a flat, slightly sagging line: the permanent sigh
        p.curve(f"M{pt((x - 3.5, y + 0.5))} Q{pt((x, y - 1))} {pt((x + 3.5, y + 0.5))}", GLOW, 1.8)


def _aerial(p, pose):
    _antenna(p, pose["flow"], -40.0 if pose["action"] == "dead" and pose["k"] >= 3 else 0.0)


def _head(p, pose, with_antenna=True):
    if with_antenna:
        _aerial(p, pose)
    w, h = HEAD_W, HEAD_H
    # side bolt (ear) at the back
    p.rect(-w / 2 - 3, -5, 5, 10, METAL_SH, OUT, 2.2, rx=2)
    p.rect(-w / 2, -h / 2, w, h, METAL_SH, None, 0, rx=6)
    p.rect(-w / 2 + 3.5, -h / 2, w - 3.5, h - 3, METAL, None, 0, rx=5.5)
    p.rect(-w / 2, -h / 2, w, h, "none", OUT, 3, rx=6)
    p.line([(-w / 2 + 6, -h / 2 + 3.2), (w / 2 - 8, -h / 2 + 3.2)], METAL_LT, 1.8, fx=True)
    # the screen face sits towards the front
    p.rect(-6, -h / 2 + 4.5, 22, h - 9, SCREEN, OUT, 2.2, rx=4)
    p.begin("translate(-0.5 0)")
    _eyes(p, pose["face"], pose["mouth"])
    p.end()
    p.path(f"M-4 {num(-h / 2 + 6.5)} L1 {num(-h / 2 + 6.5)} L-4 {num(-h / 2 + 12)} Z", "#ffffff", None, 0, op=0.18,
           fx=True)
    p.circle((-w / 2 + 5, h / 2 - 5), 1.3, METAL_SH, None, 0)


def _torso(p, tucked=False):
    T = DIMS["T"]
    w, top, bot = 30.0, -T - 1.0, (1.0 if tucked else 5.0)
    p.rect(-w / 2, top, w, bot - top, METAL_SH, None, 0, rx=5)
    p.rect(-w / 2 + 3.5, top, w - 3.5, bot - top - 3, METAL, None, 0, rx=4.5)
    p.rect(-w / 2, top, w, bot - top, "none", OUT, 3, rx=5)
    # chest panel with a weak, flickering light
    p.rect(-1, top + 6, 12, 10, "#3d4a66", OUT, 2.0, rx=2)
    p.circle((2.6, top + 11), 2.0, "#ffcf3a", None, 0)
    p.rect(6, top + 8.5, 3, 1.6, GLOW, None, 0)
    p.rect(6, top + 12, 3, 1.6, "#ff8a6a", None, 0)
    for y in (top + 21, top + 24.5):
        p.line([(-1, y), (11, y)], METAL_SH, 1.8)
    for x, y in ((-w / 2 + 4, top + 4), (w / 2 - 4, top + 4), (-w / 2 + 4, bot - 5), (w / 2 - 4, bot - 5)):
        p.circle((x, y), 1.2, METAL_SH, None, 0)
    # hip plate and neck
    p.rect(-w / 2 + 1, bot - 4, w - 2, 6, METAL_SH, OUT, 2.2, rx=2)
    p.rect(-4, -T - 5, 8, 6, METAL_SH, OUT, 2.2, rx=1.5)


def _arm(p, arm, near):
    col = METAL_SH if near else METAL_FAR
    p.limb([arm["shoulder"], arm["elbow"], arm["hand"]], 6.0, col)
    p.circle(arm["shoulder"], 4.2, METAL if near else METAL_SH, OUT, 2.2)
    p.circle(arm["elbow"], 3.2, METAL if near else METAL_SH, OUT, 2.0)
    # a round mitt with a thumb
    p.circle(arm["hand"], 4.6, METAL if near else METAL_SH, OUT, 2.4)
    p.line([add(arm["hand"], (-2, -1)), add(arm["hand"], (1.5, -1))], METAL_SH, 1.4)


def _leg(p, leg, near):
    col = METAL_SH if near else METAL_FAR
    p.limb([leg["hip"], leg["knee"], leg["ankle"]], 7.0, col)
    p.circle(leg["knee"], 3.6, METAL if near else METAL_SH, OUT, 2.2)
    shoe(p, leg["ankle"], leg["angle"], DIMS["foot"], DIMS["ankle"], BOOT if near else BOOT_FAR, "#2f3447",
         cap=METAL_SH if near else None)


def head_centre(sk, pose):
    return add(sk["neck"], rot((2.0, -HEAD_UP), pose["lean"] + pose["tilt"] + DROOP))


def draw(p, pose, sk):
    far_arm, near_arm = sk["arms"]
    far_leg, near_leg = sk["legs"]
    _arm(p, far_arm, False)
    _leg(p, far_leg, False)
    _leg(p, near_leg, True)
    tucked = pose["action"] == "slide" and pose["k"] >= 1
    p.use(f"robo-torso-{int(tucked)}", lambda q: _torso(q, tucked),
          f"translate({pt(sk['hip'])}) rotate({num(pose['lean'])})")
    hc = head_centre(sk, pose)
    head_tf = f"translate({pt(hc)}) rotate({num(pose['lean'] + pose['tilt'] + DROOP * 0.6)})"
    p.begin(head_tf)
    _aerial(p, pose)
    p.end()
    p.use("robo-head-" + p.face_key(pose), lambda q: _head(q, pose, with_antenna=False), head_tf)
    _arm(p, near_arm, True)
    return hc, HEAD_H / 2 + 6


def face(p, c, size):
    k = size / 44.0
    pose = {"face": "open", "mouth": "smile", "flow": 0.0, "action": "idle", "k": 0}
    p.begin(f"translate({pt(c)}) scale({k:.3f}) translate(-2 6)")
    _head(p, pose)
    p.end()
