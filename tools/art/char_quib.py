"""Quib: a small, round, energetic orange mascot (run tools/art/characters.py, not this file)."""

import palette as P
from char_svg import add, dir_from, eye, mouth, mul, num, pt, rot, shade, shoe

BODY = P.QUIB_BODY
BODY_SH = P.QUIB_BODY_SHADE
BELLY = P.QUIB_BELLY
SHOE = "#e8445a"
SHOE_FAR = shade(SHOE, 0.78)
GLOVE = "#ffffff"
GLOVE_FAR = "#e4dccf"
CHEEK = "#ff8a7a"

R = 33           # the ball body
CENTRE = 29      # ball centre above the hip

DIMS = {
    "L": 24.0, "thigh": 12.5, "shin": 12.5, "ankle": 5.5, "foot": 11.0, "T": 34.0,
    "shoulder": 0.62, "upper": 10.0, "fore": 9.0, "hip_w": 4.0,
    "stride": 0.5, "lift": 0.6, "bob": 4.0, "run_squash": 0.06, "run_lean": 12.0, "arm_swing": 55.0,
    "slide_lean": -50.0, "slide_hip": 13.0, "slide_dx": 25.0, "slide_head": 0.5, "slide_squash": 0.8,
    "lie_hip": 33.0, "lie_dx": 14.0, "fall_dx": 5.0, "pivot_up": 29.0, "lie_tilt": 10.0,
}


def _ball_centre(sk):
    return add(sk["hip"], mul(sk["up"], CENTRE))


def _tuft(p, flow):
    # three springy curls on the crown that stream back with the motion
    p.begin(f"translate(0 {num(-CENTRE - R + 3)}) rotate({num(-flow * 0.6)})")
    for dx, h, a, col in ((-9, 15, -28, BODY_SH), (7, 13, 26, BODY_SH), (0, 20, -4, BODY)):
        p.begin(f"translate({num(dx * 0.6)} 0) rotate({num(a)})")
        p.path(f"M-4.5 2 Q-5 {num(-h * 0.6)} 1 {num(-h)} Q3.5 {num(-h * 0.75)} 1.5 {num(-h * 0.55)} "
               f"Q5 {num(-h * 0.3)} 4.5 2 Z", col)
        p.end()
    p.end()


def _face(p, pose, scale=1.0):
    """Face features around the ball centre (local origin), looking right."""
    s = scale
    mode = pose["face"]
    look = pose.get("look", (1.0, 0.0))
    far, near = (4 * s, -7 * s), (19 * s, -7 * s)
    if mode in ("squeeze", "x"):
        eye(p, far, 5 * s, 6 * s, "squeeze" if mode == "squeeze" else "x")
        eye(p, near, 5.5 * s, 6.5 * s, "squeeze_l" if mode == "squeeze" else "x")
    else:
        eye(p, far, 5.6 * s, 8 * s, mode, look)
        eye(p, near, 6.4 * s, 8.6 * s, mode, look)
    p.ellipse((-4 * s, 4 * s), 4.2 * s, 2.6 * s, CHEEK, None, 0, op=0.7, fx=True)
    p.ellipse((27 * s, 3.5 * s), 3.4 * s, 2.4 * s, CHEEK, None, 0, op=0.7, fx=True)
    mouth(p, (13 * s, 7 * s), 11 * s, pose["mouth"])


def _ball(p, pose):
    # one shade, one light: a shade disc, a lit disc inset towards the light, then the outline
    p.circle((0, -CENTRE), R, BODY_SH, None, 0)
    p.circle((2.5, -CENTRE - 3), R - 4, BODY, None, 0)
    p.circle((0, -CENTRE), R, "none")
    p.ellipse((7, -CENTRE + 13), 15, 11.5, BELLY, None, 0)
    p.ellipse((-12, -CENTRE - 16), 6, 3.5, "#ffffff", None, 0, angle=-35, op=0.55, fx=True)


def _arm(p, arm, near):
    col = BODY if near else BODY_SH
    p.limb([arm["shoulder"], arm["elbow"], arm["hand"]], 6.5, col)
    p.circle(arm["hand"], 5.2, GLOVE if near else GLOVE_FAR)


def _leg(p, leg, near):
    col = BODY if near else BODY_SH
    p.limb([leg["hip"], leg["knee"], leg["ankle"]], 9.0, col)
    shoe(p, leg["ankle"], leg["angle"], DIMS["foot"], DIMS["ankle"], SHOE if near else SHOE_FAR, "#ffffff",
         cap="#ffffff" if near else "#e4dccf")


def draw(p, pose, sk):
    far_arm, near_arm = sk["arms"]
    far_leg, near_leg = sk["legs"]
    bc = _ball_centre(sk)
    # The arms come out of the sides of the ball, a little under its middle. The near arm keeps to the back half of the ball so it never covers the face; the far arm sits
    # behind the ball's front edge and only its hand peeks out when it swings forward or up.
    for arm, near in ((far_arm, False), (near_arm, True)):
        a1, a2 = arm["a1"], arm["a2"]
        if near:
            if a1 > 90:
                a1, a2 = -a1, -a2 + 2 * (a2 - a1) * 0.3
            a1 = min(a1 * 0.8, 30.0)
            a2 = a1 + max(-40.0, min(40.0, (a2 - a1) * 0.45))
            arm["shoulder"] = add(bc, rot((-8, 12), pose["lean"]))
        else:
            a1 *= 0.85
            a2 = a1 + (a2 - a1) * 0.5
            arm["shoulder"] = add(bc, rot((R - 14, 8), pose["lean"]))
        arm["elbow"] = add(arm["shoulder"], mul(dir_from(a1), DIMS["upper"]))
        arm["hand"] = add(arm["elbow"], mul(dir_from(a2), DIMS["fore"]))
    _arm(p, far_arm, False)
    _leg(p, far_leg, False)
    _leg(p, near_leg, True)
    p.begin(f"translate({pt(sk['hip'])}) rotate({num(pose['lean'])})")
    _tuft(p, pose["flow"])
    p.use("quib-ball", lambda q: _ball(q, pose), "translate(0 0)")
    p.use("quib-face-" + p.face_key(pose), lambda q: _face(q, pose),
          f"translate(2 {num(-CENTRE)}) rotate({num(pose['tilt'])})")
    p.end()
    _arm(p, near_arm, True)
    return bc, R


def face(p, c, size):
    """Head-and-shoulders picture for the hub: the ball with its face, fitting a box of `size`."""
    k = size / 80.0
    pose = {"face": "open", "mouth": "grin", "look": (0.6, 0.1), "flow": 0.0}
    p.begin(f"translate({pt(c)}) scale({k:.3f}) translate(-4 {num(CENTRE + 4)})")
    _tuft(p, 0.0)
    _ball(p, pose)
    p.begin(f"translate(2 {num(-CENTRE)})")
    _face(p, pose)
    p.end()
    p.end()
