"""LightSaber, the hovering energy-blade pet (run tools/art/characters.py, not this file).

Sheet of 40 frames, each 130 x 200: 0-17 hovering (the game cycles 0-16 and bobs the sprite itself),
18-21 ready (cycles 18-20), 22-39 the strike, which ends back in the hovering pose because frame 39 is
held on the way home. The frame is tall so that its strike zone (its own height deep, from a top edge
that bobs between y 190 and 210) always reaches the ground line at y 390; the slash is drawn sweeping
down into the lower part of the frame.
"""

import math

import palette as P
from char_svg import OUT, Painter, add, lerp, num, pt, rot

W, H = 130, 200
FRAMES = 40

GLOW = P.SABER_GLOW
CORE = P.SABER_CORE
HILT = P.SABER_HILT
HILT_LT = "#8a90a8"
HILT_DK = "#3c4052"
BLADE = "#37d8f0"
BLADE_LEN = 72.0
HILT_LEN = 28.0

HOME = (62.0, 84.0)       # where the guard hovers
HOME_ANGLE = 22.0

DEFS = ('<radialGradient id="saber-halo"><stop offset="0" stop-color="#c8fdff" stop-opacity="0.55"/>'
        '<stop offset="0.5" stop-color="#7df9ff" stop-opacity="0.22"/>'
        '<stop offset="1" stop-color="#7df9ff" stop-opacity="0"/></radialGradient>')


def sparkle(p, c, r, colour="#ffffff", op=0.9):
    d = (f"M{pt((c[0], c[1] - r))} Q{pt((c[0] + r * 0.18, c[1] - r * 0.18))} {pt((c[0] + r, c[1]))} "
         f"Q{pt((c[0] + r * 0.18, c[1] + r * 0.18))} {pt((c[0], c[1] + r))} "
         f"Q{pt((c[0] - r * 0.18, c[1] + r * 0.18))} {pt((c[0] - r, c[1]))} "
         f"Q{pt((c[0] - r * 0.18, c[1] - r * 0.18))} {pt((c[0], c[1] - r))} Z")
    p.path(d, colour, None, 0, op=op, fx=True)


def saber(p, pivot, angle, glow=1.0, eyes="open", blade_len=BLADE_LEN, halo=True):
    """The blade: guard at `pivot`, blade pointing `angle` degrees clockwise from straight up."""
    p.begin(f"translate({pt(pivot)}) rotate({num(angle)})")
    L = blade_len
    if halo:
        p.ellipse((0, -L * 0.5), 22 + 6 * glow, L * 0.5 + 16, "url(#saber-halo)", None, 0, fx=True)
    # blade: a soft glow, the coloured body and a white-hot core
    p.line([(0, -3), (0, -L)], GLOW, 18 + 6 * glow, op=0.2 + 0.1 * glow, fx=True)
    p.line([(0, -3), (0, -L)], GLOW, 12.5 + 2 * glow, op=0.5, fx=True)
    p.line([(0, -3), (0, -L)], BLADE, 9.0)
    p.line([(0, -4), (0, -L + 2)], CORE, 4.4)
    # hilt with its emitter guard, grip rings and pommel
    p.rect(-6, 0, 12, HILT_LEN, HILT, OUT, 2.6, rx=3.5)
    p.rect(-4, 1.5, 2.6, HILT_LEN - 5, HILT_LT, None, 0, rx=1.3)
    for y in (17, 21, 25):
        p.line([(-5.5, y), (5.5, y)], HILT_DK, 1.7)
    p.rect(-9.5, -4.5, 19, 7, "#c4cad9", OUT, 2.4, rx=3)
    p.line([(-6, -2.2), (6, -2.2)], "#ffffff", 1.4, op=0.8, fx=True)
    p.circle((0, HILT_LEN + 1.8), 4.4, "#c4cad9", OUT, 2.2)
    # a friendly face on the hilt: it is somebody's pet after all
    p.rect(-4.6, 4.5, 9.2, 7.5, "#262a3a", None, 0, rx=2.2)
    if eyes == "open":
        for x in (-2.1, 2.1):
            p.ellipse((x, 8.2), 1.3, 1.8, GLOW, None, 0)
    elif eyes == "fierce":
        for x, s in ((-2.1, 1), (2.1, -1)):
            p.path(f"M{num(x - 1.4)} {num(7.2 - 0.8 * s)} L{num(x + 1.4)} {num(7.2 + 0.8 * s)} "
                   f"L{num(x + 1.2)} 9.6 L{num(x - 1.2)} 9.6 Z", GLOW, None, 0)
    else:
        for x in (-2.1, 2.1):
            p.curve(f"M{num(x - 1.3)} 8.8 Q{num(x)} 7 {num(x + 1.3)} 8.8", GLOW, 1.1)
    p.end()


def _arc(p, centre, r_out, width, a0, a1, colour, op):
    """A slash trail from blade angle a0 to a1 (degrees clockwise from up), widest at the blade."""
    n = 16
    outer, inner = [], []
    for i in range(n + 1):
        t = i / n
        a = math.radians(lerp(a0, a1, t) - 90)
        w = max(0.4, width * t ** 1.3)
        outer.append((centre[0] + r_out * math.cos(a), centre[1] + r_out * math.sin(a)))
        inner.append((centre[0] + (r_out - w) * math.cos(a), centre[1] + (r_out - w) * math.sin(a)))
    p.poly(outer + inner[::-1], colour, None, 0, op=op, fx=True)


def _hover_frame(i):
    p = Painter()
    ph = 2 * math.pi * i / 17.0
    angle = HOME_ANGLE + 6 * math.sin(ph)
    pivot = (HOME[0] + 2 * math.sin(ph), HOME[1])
    glow = 0.5 + 0.5 * math.sin(ph * 2)
    saber(p, pivot, angle, glow, "open" if i not in (8, 9) else "closed")
    for j in range(3):
        a = ph + j * 2.1
        c = add(pivot, rot((0, -BLADE_LEN * (0.3 + 0.25 * j)), angle))
        c = (c[0] + 14 * math.cos(a), c[1] + 6 * math.sin(a))
        sparkle(p, c, 2.2 + 1.4 * (0.5 + 0.5 * math.sin(a * 1.7)), op=0.55 + 0.35 * math.sin(a))
    return p.svg()


READY_PIVOT = (50.0, 104.0)
READY_ANGLE = -28.0


def _ready_frame(k):
    """Raised back over its guard, crackling: the next obstacle in reach gets it at once."""
    p = Painter()
    ph = 2 * math.pi * k / 3.0
    glow = 0.85 + 0.15 * math.sin(ph)
    angle = READY_ANGLE + 3 * math.sin(ph)
    pivot = (READY_PIVOT[0] - math.sin(ph), READY_PIVOT[1])
    saber(p, pivot, angle, glow, "fierce")
    for j, t in enumerate((0.35, 0.62, 0.9)):
        c = add(pivot, rot((0, -BLADE_LEN * t), angle))
        off = rot((7 if (j + k) % 2 else -7, 0), angle)
        sparkle(p, add(c, off), 3.4 if (j + k) % 3 == 0 else 2.3, "#e9feff", 0.9)
    return p.svg()


# The strike starts at full speed (the raised ready pose is its wind-up), so the slash shows in the
# very frames in which the struck obstacle breaks. Each entry: guard position, blade angle, glow,
# slash trail (from angle, to angle) or None, and the flying wave's x (or None).
# The swing turns about a point low in the frame so it sweeps through the lower half, where the
# obstacles stand.
STRIKE = [
    ((46, 106), 55, 1.0, (-28, 55), None),       # 22 the blade comes down
    ((44, 108), 125, 1.0, (-20, 125), 84),       # 23 the slash, a wave of light flies off
    ((45, 110), 158, 1.0, (20, 158), 100),       # 24 full reach, down at the floor
    ((46, 111), 164, 0.9, (90, 164), 110),
    ((46, 111), 162, 0.8, (140, 163), None),
    ((47, 110), 156, 0.7, None, None),
    ((48, 108), 146, 0.62, None, None),
    ((49, 106), 132, 0.56, None, None),
    ((50, 104), 116, 0.52, None, None),          # 30 the blade swings back up
    ((45, 101), 100, 0.5, None, None),
    ((46, 98), 84, 0.5, None, None),
    ((50, 95), 68, 0.5, None, None),
    ((56, 92), 54, 0.5, None, None),
    ((60, 89), 42, 0.5, None, None),
    ((61, 87), 33, 0.5, None, None),
    ((62, 86), 27, 0.5, None, None),
    ((62, 85), 24, 0.5, None, None),
    ((62, 84), HOME_ANGLE, 0.5, None, None),     # 39 back in the hovering pose, held on the way home
]


def _wave(p, x, k):
    """A crescent of energy thrown forward from the slash, towards the obstacle ahead."""
    fade = {84: 1.0, 100: 0.85, 110: 0.6}.get(x, 0.5)
    cy, h = 150.0, 46.0
    d = (f"M{num(x - 18)} {num(cy - h)} Q{num(x + 22)} {num(cy)} {num(x - 18)} {num(cy + h)} "
         f"Q{num(x - 4)} {num(cy)} {num(x - 18)} {num(cy - h)} Z")
    p.path(d, GLOW, None, 0, op=0.75 * fade, fx=True)
    d2 = (f"M{num(x - 15)} {num(cy - h * 0.8)} Q{num(x + 12)} {num(cy)} {num(x - 15)} {num(cy + h * 0.8)} "
          f"Q{num(x - 5)} {num(cy)} {num(x - 15)} {num(cy - h * 0.8)} Z")
    p.path(d2, "#ffffff", None, 0, op=0.95 * fade, fx=True)
    for j in range(3):
        sparkle(p, (x - 16 - 7 * j, cy - 30 + 30 * j + 4 * (k % 2)), 2.6, "#e9feff", 0.8 * fade)


def _strike_frame(k):
    p = Painter()
    pivot, angle, glow, trail, wave = STRIKE[k]
    length = BLADE_LEN
    if trail:
        a0, a1 = trail
        reach = length + 3
        _arc(p, pivot, reach + 4, 44, a0, a1, GLOW, 0.35)
        _arc(p, pivot, reach, 30, a0 + (a1 - a0) * 0.2, a1, "#e6fdff", 0.8)
    if wave:
        _wave(p, wave, k)
    eyes = "fierce" if k <= 6 else "open"
    saber(p, pivot, angle, glow, eyes, blade_len=length, halo=k >= 12)
    if 1 <= k <= 4:
        # sparks flying off the blade tip as it sweeps the floor
        tip = add(pivot, rot((0, -length), angle))
        for j in range(5):
            a = math.radians(-80 + j * 40 + k * 11)
            d = 8 + 5 * ((j + k) % 3)
            c = (min(W - 6.0, tip[0] + d * math.cos(a) * 1.2), min(H - 6.0, tip[1] + d * math.sin(a) * 0.8))
            sparkle(p, c, 4.4 - (k - 1) * 0.6)
    return p.svg()


def sheet():
    frames = [_hover_frame(i) for i in range(18)]
    frames += [_ready_frame(k) for k in range(4)]
    frames += [_strike_frame(k) for k in range(18)]
    return [(W, H, f) for f in frames]


def icon(p, centre, size, angle=30.0, eyes="open"):
    """The saber standing in a box of `size` (for the hub's pet button and the picker card)."""
    k = size / 118.0
    p.begin(f"translate({pt(centre)}) scale({k:.3f})")
    mid = rot((0, -(BLADE_LEN - HILT_LEN) / 2), angle)
    saber(p, (-mid[0], -mid[1]), angle, 0.7, eyes)
    p.end()
