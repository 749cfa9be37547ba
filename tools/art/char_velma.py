"""Velma: a curious girl who hunts ghosts with a lantern (run tools/art/characters.py, not this file)."""

import palette as P
from char_svg import OUT, add, dir_from, eye, mouth, mul, num, pt, rot, shade, shoe

SKIN = P.VELMA_SKIN
SKIN_SH = shade(SKIN, 0.86)
HAIR = P.VELMA_HAIR
HAIR_SH = shade(HAIR, 0.78)
COAT = P.VELMA_COAT
COAT_SH = shade(COAT, 0.78)
COAT_FAR = shade(COAT, 0.7)
TIGHTS = "#4a3a6b"
TIGHTS_FAR = shade(TIGHTS, 0.75)
BOOT = "#8a5530"
BOOT_FAR = shade(BOOT, 0.78)
LANTERN = P.VELMA_LANTERN
BRASS = "#c98a2a"
GLASS_RIM = "#3a2f5c"

DEFS = ('<radialGradient id="velma-glow"><stop offset="0" stop-color="#fffbd0" stop-opacity="0.9"/>'
        '<stop offset="0.45" stop-color="#fff1a0" stop-opacity="0.5"/>'
        '<stop offset="1" stop-color="#ffe36b" stop-opacity="0"/></radialGradient>')

HEAD_R = 17.0
HEAD_UP = 15.0   # head centre above the neck

DIMS = {
    "L": 34.0, "thigh": 17.5, "shin": 17.5, "ankle": 6.0, "foot": 11.0, "T": 24.0,
    "shoulder": 0.8, "upper": 12.0, "fore": 11.0, "hip_w": 2.0,
    "stride": 0.46, "lift": 0.5, "bob": 3.0, "run_lean": 13.0, "arm_swing": 48.0,
    "slide_lean": -69.0, "slide_hip": 11.0, "slide_head": 0.7, "slide_dx": 19.0,
    "lie_hip": 16.0, "lie_dx": 16.0, "lie_tilt": 30.0,
}


def _ponytail(p, flow, head_rot=None):
    # lying down it spreads on the floor behind the head; otherwise it streams back with the motion
    angle = 100 - head_rot if head_rot is not None else 38 + flow * 1.2
    p.begin(f"translate(-19 -9) rotate({num(angle)})")
    p.path("M-4 0 Q-11 9 -7 21 Q-2.5 25.5 2 20.5 Q6.5 11 4 0 Z", HAIR)
    p.path("M-1.5 6 Q-4.5 12 -2.5 18", "none", HAIR_SH, 1.8)
    p.end()
    p.ellipse((-19.5, -9), 3.2, 4.2, "#5ccf7a", OUT, 2.0, angle=30)


def _tail(p, pose):
    lying = pose.get("action") == "dead" and pose.get("k", 0) >= 3
    _ponytail(p, pose["flow"], pose["lean"] + pose["tilt"] if lying else None)


def _head(p, pose, with_tail=True):
    """Head in its own frame: centre at the origin, looking right."""
    if with_tail:
        _tail(p, pose)
    # the bob: a big mass of hair behind the face, the face showing at the front and the chin
    p.circle((-3.5, -3.5), 18.5, HAIR)
    p.circle((1.5, 1.5), 15.0, SKIN)
    p.ellipse((-6.5, 3.5), 3.2, 4.2, SKIN, OUT, 2.0)
    p.path("M-7.5 2.2 Q-6 3.5 -7.2 5", "none", SKIN_SH, 1.4)
    # swept fringe falling across the forehead
    p.path("M-13 -3 Q-14 -18 2 -18.5 Q15 -18 17.5 -4.5 Q13 -9.5 8 -9 Q9.5 -6 8 -3.5 Q3 -10 -4 -8 "
           "Q-8 -6.5 -9.5 -1 Z", HAIR)
    p.path("M-6 -15 Q3 -17 11 -13", "none", "#f07a5a", 1.8, op=0.7, fx=True)
    # eyes behind big round glasses: the curious look
    mode = pose["face"]
    look = pose.get("look", (1.0, 0.0))
    far, near = (3.0, 1.0), (12.5, 1.0)
    p.circle(far, 5.2, "#dff4ff", None, 0, op=0.7, fx=True)
    p.circle(near, 5.5, "#dff4ff", None, 0, op=0.7, fx=True)
    if mode in ("squeeze", "x"):
        eye(p, far, 2.8, 3.4, "squeeze" if mode == "squeeze" else "x")
        eye(p, near, 3.0, 3.6, "squeeze_l" if mode == "squeeze" else "x")
    else:
        eye(p, far, 3.1, 3.9, mode, look, pupil=0.5, ow=1.5)
        eye(p, near, 3.4, 4.2, mode, look, pupil=0.5, ow=1.5)
    p.line([(-5.0, 0.2), (-2.0, 0.6)], GLASS_RIM, 1.5)
    p.circle(far, 5.2, "none", GLASS_RIM, 1.5)
    p.circle(near, 5.5, "none", GLASS_RIM, 1.5)
    p.line([(far[0] + 5.1, 0.2), (near[0] - 5.4, 0.2)], GLASS_RIM, 1.5)
    p.path("M-1.5 -2.5 L0.5 -4.2", "none", "#ffffff", 1.2, op=0.9, fx=True)
    p.path("M8.5 -2.8 L10.5 -4.5", "none", "#ffffff", 1.2, op=0.9, fx=True)
    p.path("M16.2 4.2 Q18.4 6 15.8 7.2", "none", OUT, 1.6)
    for fx, fy in ((6.8, 7.4), (8.8, 8.2), (15.5, 8.6)):
        p.circle((fx, fy), 0.75, "#d9826a", None, 0, fx=True)
    mouth(p, (10.5, 11.5), 6.5, pose["mouth"])


def _coat(p, tucked=False):
    """The coat; sitting down in a slide its skirt folds up instead of digging into the floor."""
    T = DIMS["T"]
    hem, flare = (2.0, 13.0) if tucked else (9.0, 16.0)
    outline = (f"M-9 {num(-T + 1)} Q0 {num(-T - 2)} 9 {num(-T + 1)} Q12 -8 {num(flare)} {num(hem)} "
               f"Q0 {num(hem + 4)} {num(-flare)} {num(hem)} Q-12 -8 -9 {num(-T + 1)} Z")
    p.path(outline, COAT)
    p.path(f"M-10.5 -9 Q-13.5 0 {num(-flare + 1.4)} {num(hem - 1.4)} Q-9 {num(hem + 0.6)} -5.5 {num(hem + 1)} "
           f"Q-6.5 0 -4.5 -13 Z", COAT_SH, None, 0)
    p.path(outline, "none")
    p.line([(-12.5, -3), (13.5, -3)], "#2f4f94", 3.2)
    p.rect(2.5, -5.2, 5.5, 4.4, "#ffd45c", OUT, 1.5, rx=1)
    for y in (-15, -9):
        p.circle((7.5, y), 1.6, "#ffd45c", OUT, 1.3)
    # collar
    p.path(f"M-6 {num(-T + 0.5)} L1 {num(-T + 7)} L7 {num(-T + 0.5)} L2.5 {num(-T - 0.5)} Z", "#f4f1ff", OUT, 2.0)


def _lantern(p, hand, swing, lit=True):
    p.begin(f"translate({pt(hand)}) rotate({num(swing)})")
    if lit:
        p.circle((0, 12.5), 8.5, "url(#velma-glow)", None, 0, fx=True)
    p.path("M-4 5 Q-4.5 -1.5 0 -1.5 Q4.5 -1.5 4 5", "none", OUT, 1.8)
    p.path("M-5.5 5 L5.5 5 L4 7.5 L-4 7.5 Z", BRASS, OUT, 1.8)
    p.rect(-4.5, 7.5, 9, 10, LANTERN, OUT, 1.8, rx=2)
    p.path("M0 16 Q-2.4 13 0 9.5 Q2.4 13 0 16 Z", "#ff9b2f", None, 0)
    p.line([(0, 8), (0, 17)], OUT, 1.2, op=0.6)
    p.path("M-5.5 17.5 L5.5 17.5 L4 20 L-4 20 Z", BRASS, OUT, 1.8)
    p.end()


def _arm(p, arm, near):
    col = COAT if near else COAT_FAR
    p.limb2([arm["shoulder"], arm["elbow"], arm["hand"]], (8.0, 7.0), (col, col))
    p.circle(arm["hand"], 4.2, SKIN if near else SKIN_SH, OUT, 2.4)


def _leg(p, leg, near):
    col = TIGHTS if near else TIGHTS_FAR
    p.limb([leg["hip"], leg["knee"], leg["ankle"]], 7.5, col)
    # boot shaft up the shin
    shin_mid = (leg["ankle"][0] * 0.6 + leg["knee"][0] * 0.4, leg["ankle"][1] * 0.6 + leg["knee"][1] * 0.4)
    p.limb([shin_mid, leg["ankle"]], 8.5, BOOT if near else BOOT_FAR)
    shoe(p, leg["ankle"], leg["angle"], DIMS["foot"], DIMS["ankle"], BOOT if near else BOOT_FAR, "#4a2c18")


def _lantern_arm(arm, lean, allow_high=False):
    """The lantern arm stays in front and below the face, whatever the pose asks."""
    a1, a2 = arm["a1"], arm["a2"]
    if (a1 > 100 and not allow_high) or a1 < -150:
        a1, a2 = 95.0 + lean * 0.3, 105.0 + lean * 0.3
    a1 = max(-40.0, a1)
    a2 = a1 + max(-20.0, min(55.0, a2 - a1))
    arm["elbow"] = add(arm["shoulder"], mul(dir_from(a1), DIMS["upper"]))
    arm["hand"] = add(arm["elbow"], mul(dir_from(a2), DIMS["fore"]))


def head_centre(sk, pose):
    return add(sk["neck"], rot((1.5, -HEAD_UP), pose["lean"] + pose["tilt"]))


def draw(p, pose, sk):
    far_arm, near_arm = sk["arms"]
    far_leg, near_leg = sk["legs"]
    if pose["action"] == "slide":
        # the lantern is lifted clear of the floor while she slides
        near_arm["a1"], near_arm["a2"] = 112.0, 118.0
        _lantern_arm(near_arm, 0.0, allow_high=True)
    elif pose["action"] != "dead" or pose["k"] < 3:
        _lantern_arm(near_arm, pose["lean"])
    knocked_out = pose["action"] == "dead" and pose["k"] >= 3
    swing = -pose["flow"] * 0.8
    if not knocked_out:
        # the lantern's light spills round her from behind; over the lantern itself only a small
        # bright glow, so it does not wash over her clothes
        light = add(near_arm["hand"], rot((0, 12.5), swing))
        p.circle(light, 21, "url(#velma-glow)", None, 0, fx=True)
    _arm(p, far_arm, False)
    _leg(p, far_leg, False)
    _leg(p, near_leg, True)
    tucked = pose["action"] == "slide" and pose["k"] >= 1
    p.use(f"velma-coat-{int(tucked)}", lambda q: _coat(q, tucked),
          f"translate({pt(sk['hip'])}) rotate({num(pose['lean'])})")
    hc = head_centre(sk, pose)
    head_tf = f"translate({pt(hc)}) rotate({num(pose['lean'] + pose['tilt'])})"
    p.begin(head_tf)
    _tail(p, pose)
    p.end()
    p.use("velma-head-" + p.face_key(pose), lambda q: _head(q, pose, with_tail=False), head_tf)
    if knocked_out:
        # the lantern has slipped from her hand and rolled away, its light gone out
        _lantern(p, (min(92.0, sk["hip"][0] + 14), 116.5), -88, lit=False)
    _arm(p, near_arm, True)
    if not knocked_out:
        # held out in front to light the way, swinging back with the motion
        _lantern(p, near_arm["hand"], swing, lit=True)
    return hc, HEAD_R + 2


def face(p, c, size):
    k = size / 42.0
    pose = {"face": "open", "mouth": "grin", "look": (0.6, 0.1), "flow": -22.0}
    p.begin(f"translate({pt(c)}) scale({k:.3f}) translate(0 1)")
    _head(p, pose)
    p.end()
