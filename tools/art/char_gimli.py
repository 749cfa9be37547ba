"""Gimli: a stout bearded miner with a helmet lamp (run tools/art/characters.py, not this file)."""

import palette as P
from char_svg import OUT, add, eye, mouth, num, pt, rot, shade, shoe

SKIN = "#f2b48c"
SKIN_SH = shade(SKIN, 0.85)
BEARD = P.GIMLI_BEARD
BEARD_SH = shade(BEARD, 0.78)
BEARD_LT = shade(BEARD, 1.25)
TUNIC = P.GIMLI_TUNIC
TUNIC_SH = shade(TUNIC, 0.78)
TUNIC_FAR = shade(TUNIC, 0.7)
HELMET = P.GIMLI_HELMET
HELMET_SH = shade(HELMET, 0.8)
TROUSERS = "#6b4a33"
TROUSERS_FAR = shade(TROUSERS, 0.78)
BOOT = "#4a3426"
BOOT_FAR = shade(BOOT, 0.8)
BELT = "#3b2a20"
GLOVE = "#a8683a"
GLOVE_FAR = shade(GLOVE, 0.8)

DEFS = ('<linearGradient id="gimli-beam" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#fff6b0" stop-opacity="0.75"/>'
        '<stop offset="1" stop-color="#fff6b0" stop-opacity="0"/></linearGradient>')

HEAD_R = 14.0
HEAD_UP = 11.0

DIMS = {
    "L": 25.0, "thigh": 13.0, "shin": 13.0, "ankle": 7.0, "foot": 11.5, "T": 30.0,
    "shoulder": 0.78, "upper": 12.0, "fore": 10.5, "hip_w": 5.0,
    "stride": 0.52, "lift": 0.55, "bob": 3.0, "run_lean": 10.0, "arm_swing": 46.0, "elbow": 80.0,
    "slide_lean": -74.0, "slide_hip": 12.0, "slide_head": 0.8, "slide_dx": 20.0,
    "lie_hip": 20.0, "lie_dx": 16.0, "lie_tilt": 22.0,
}


def _helmet(p, lamp_on=True, beam=True):
    # dome and brim, with the lamp on the front of the dome
    p.begin("translate(0 -2.5)")
    if lamp_on and beam:
        p.path("M14 -11 L44 -21 L44 -1 Z", "url(#gimli-beam)", None, 0, fx=True)
    p.path("M-15.5 -5 Q-16 -21 0 -22 Q16 -21 16.5 -6 Z", HELMET)
    p.path("M-12.5 -7 Q-12.5 -17 -3 -19.5 Q-9 -15 -9 -7 Z", "#ffffff", None, 0, op=0.35, fx=True)
    p.path("M-18 -6.5 Q0 -3.5 19 -6.5 L19 -3.2 Q0 -0.5 -18 -3.2 Z", HELMET_SH)
    p.line([(-1, -21.5), (-1, -6.5)], HELMET_SH, 2.2)
    p.rect(9, -16, 6, 7, "#7a7f8f", OUT, 2.0, rx=1.5)
    p.circle((15.5, -12.5), 4.6, "#fff6b0" if lamp_on else "#bfb9a0", OUT, 2.2)
    p.circle((14.6, -13.6), 1.4, "#ffffff", None, 0, fx=True)
    p.end()


def _beard(p, flow, mode):
    # a big bushy beard from the cheeks down over the chest, swaying back in the wind
    sway = flow * 0.12
    d = (f"M-8 -1 Q-11 10 -6 19 Q{num(-2 - sway)} 27 {num(5 - sway)} 25 Q{num(12 - sway)} 27 {num(14 - sway * 0.5)} 17 "
         f"Q19 10 17.5 0 Q13 5 5 4.5 Q-2 5 -8 -1 Z")
    p.path(d, BEARD)
    p.path(f"M-3 9 Q-2 16 {num(2 - sway)} 21", "none", BEARD_SH, 1.8)
    p.path(f"M7 11 Q8 17 {num(8 - sway)} 22", "none", BEARD_SH, 1.8)
    p.path(f"M12 8 Q14 13 {num(12.5 - sway * 0.5)} 17", "none", BEARD_SH, 1.6)
    # mouth shows through the beard when he shouts
    if mode in ("open", "grin", "o", "ouch", "ko"):
        mouth(p, (9.5, 6.5), 6.5, {"grin": "open", "ouch": "ouch", "ko": "ko"}.get(mode, mode))
    # moustache
    p.path("M15 2.5 Q9 0.5 4.5 3 Q1 5.5 2.5 9.5 Q4 7 8 8 Q12.5 9 15.5 6 Q18.5 9.5 22.5 8.5 Q23.5 5 20 3 Q17.5 1.8 15 2.5 Z",
           BEARD_LT)
    p.path("M6 5.5 Q9 4.6 12.5 6", "none", BEARD, 1.3)


def _head(p, pose, beam=True):
    p.ellipse((-6, 0), 3, 4, SKIN, OUT, 2.0)
    p.circle((1.5, 0.5), HEAD_R, SKIN)
    mode = pose["face"]
    look = pose.get("look", (1.0, 0.0))
    far, near = (4.5, -1.2), (12.0, -1.2)
    if mode in ("squeeze", "x"):
        eye(p, far, 2.2, 2.6, "squeeze" if mode == "squeeze" else "x")
        eye(p, near, 2.4, 2.8, "squeeze_l" if mode == "squeeze" else "x")
    else:
        eye(p, far, 2.5, 3.2, mode, look, pupil=0.58, ow=1.5)
        eye(p, near, 2.8, 3.5, mode, look, pupil=0.58, ow=1.5)
    # bushy brows
    for c in (far, near):
        p.path(f"M{pt((c[0] - 4, c[1] - 3.6))} Q{pt((c[0], c[1] - 7))} {pt((c[0] + 4.2, c[1] - 4.6))} "
               f"L{pt((c[0] + 3.6, c[1] - 2.8))} Q{pt((c[0], c[1] - 4.6))} {pt((c[0] - 3.6, c[1] - 2.2))} Z",
               BEARD_LT, OUT, 1.3)
    p.begin("translate(0 2)")
    _beard(p, pose["flow"], pose["mouth"])
    p.end()
    # a big round nose
    p.circle((16.5, 3.2), 4.2, "#e98f73", OUT, 2.2)
    p.circle((17.3, 1.9), 1.2, "#ffffff", None, 0, op=0.6, fx=True)
    # the beam is left out while he spins: it would sweep out of the picture
    beam = beam and not pose.get("rot")
    _helmet(p, lamp_on=pose.get("action") != "dark", beam=beam)


def _torso(p, tucked=False):
    T = DIMS["T"]
    hem = 0.0 if tucked else 4.0
    outline = (f"M-13 {num(-T + 2)} Q0 {num(-T - 3)} 13 {num(-T + 2)} Q21 -10 17 {num(hem)} Q0 {num(hem + 6)} "
               f"-17 {num(hem)} Q-21 -10 -13 {num(-T + 2)} Z")
    p.path(outline, TUNIC)
    p.path("M-15 -16 Q-19 -6 -15.5 2.5 Q-10 5 -7 5.5 Q-11 -6 -8 -20 Z", TUNIC_SH, None, 0)
    p.path(outline, "none")
    p.path("M-18 -3 Q0 3 18 -3 L18.5 2.5 Q0 8.5 -18.5 2.5 Z", BELT, OUT, 2.0)
    p.rect(4, -2.5, 8, 7, "#e8c24a", OUT, 2.0, rx=1.5)
    p.rect(6.5, -0.5, 3, 3, BELT, None, 0)


def _arm(p, arm, near):
    col = TUNIC if near else TUNIC_FAR
    p.limb2([arm["shoulder"], arm["elbow"], arm["hand"]], (9.5, 8.5), (col, col))
    p.circle(arm["hand"], 5.2, GLOVE if near else GLOVE_FAR, OUT, 2.6)


def _leg(p, leg, near):
    col = TROUSERS if near else TROUSERS_FAR
    p.limb([leg["hip"], leg["knee"], leg["ankle"]], 10.0, col)
    shoe(p, leg["ankle"], leg["angle"], DIMS["foot"], DIMS["ankle"], BOOT if near else BOOT_FAR, "#2a1d15",
         cap="#6a4d3a" if near else None)


def head_centre(sk, pose):
    return add(sk["neck"], rot((3.0, -HEAD_UP), pose["lean"] + pose["tilt"]))


def draw(p, pose, sk):
    far_arm, near_arm = sk["arms"]
    far_leg, near_leg = sk["legs"]
    _arm(p, far_arm, False)
    _leg(p, far_leg, False)
    _leg(p, near_leg, True)
    tucked = pose["action"] == "slide" and pose["k"] >= 1
    # sitting in a slide the barrel of a body rides up a little so the belt clears the floor
    p.use(f"gimli-torso-{int(tucked)}", lambda q: _torso(q, tucked),
          f"translate({pt(sk['hip'])}) translate(0 {-5 if tucked else 0}) rotate({num(pose['lean'])})")
    hc = head_centre(sk, pose)
    # the beard's sway is kept to a few steps so that frames can share their heads
    flow = 10 * round(pose["flow"] / 10)
    lamp = not (pose["action"] == "dead" and pose["k"] >= 5)
    beam = not pose.get("rot")
    hpose = dict(pose, flow=flow, action="lit" if lamp else "dark", rot=0 if beam else 1)
    p.use(f"gimli-head-{p.face_key(pose)}-{flow}-{int(lamp)}{int(beam)}",
          lambda q: _head(q, hpose), f"translate({pt(hc)}) rotate({num(pose['lean'] + pose['tilt'])})")
    _arm(p, near_arm, True)
    return hc, HEAD_R + 8


def face(p, c, size):
    k = size / 52.0
    pose = {"face": "open", "mouth": "smile", "flow": 0.0, "action": "idle", "k": 0, "look": (0.6, 0.1)}
    p.begin(f"translate({pt(c)}) scale({k:.3f}) translate(-3 -1)")
    _head(p, pose, beam=False)
    p.end()
