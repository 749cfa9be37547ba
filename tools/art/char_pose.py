"""The shared skeleton timeline of the four hero sheets (run tools/art/characters.py, not this file).

Every hero sheet has the same 39 entries: 0-7 run (entry 1 is also the standing pose), 8-13 jump (10-13
loop in the air), 14-23 double jump (a forward flip, 23 held until landing), 24-31 slide (27-31 loop),
32-38 knock-out (38 held). A pose is a plain dict of joint positions in frame units; each hero's drawing
module turns it into shapes with its own proportions, so the four heroes move alike and keep the feet on
the game's feet point.

Frame: 128 x 130, feet point (64, 125), the hero faces right (+x).
"""

import math

from char_svg import add, dir_from, ik, lerp, mul, sub, up_vec

FRAME_W = 128
FRAME_H = 130
FEET = (64.0, 125.0)
GROUND = FEET[1]

RUN_STANCE = 0.42   # share of the stride the foot spends on the ground


def _base(d, action, k):
    return {
        "action": action, "k": k,
        "hip": (FEET[0] - 2, GROUND - d["ankle"] - d["L"] * d.get("stand_knee", 0.96)),
        "lean": 0.0, "tilt": 0.0,
        "feet": [((FEET[0] - 6, GROUND), 0.0), ((FEET[0] + 6, GROUND), 0.0)],
        "arms": [(10.0, 30.0), (-10.0, 20.0)],
        "face": "open", "mouth": "smile", "look": (1.0, 0.0),
        "flow": 0.0, "breath": 0.0,
        "rot": 0.0, "pivot": None, "squash": 1.0,
        "fx": [],
    }


def _foot_run(u, S, H):
    """Sole point offset and foot angle for one leg at phase u of the run cycle."""
    if u < RUN_STANCE:
        t = u / RUN_STANCE
        return (S - 2 * S * t, 0.0), lerp(-10.0, 28.0, t * t)
    t = (u - RUN_STANCE) / (1 - RUN_STANCE)
    x = -S + 2 * S * (0.5 - 0.5 * math.cos(math.pi * t))
    y = -H * math.sin(math.pi * min(1.0, t ** 0.7))
    return (x, y), lerp(35.0, -12.0, t)


def run_pose(d, i):
    p = _base(d, "run", i)
    L = d["L"]
    u_near = ((i - 1) / 8.0) % 1.0
    u_far = (u_near + 0.5) % 1.0
    S, H = L * d.get("stride", 0.42), L * d.get("lift", 0.5)
    # the body is lowest when the stance foot passes under the hip and highest in the flight phase
    bob = d.get("bob", 3.0) * math.cos(2 * math.pi * (2 * u_near - RUN_STANCE))
    hx, hy = p["hip"]
    p["hip"] = (hx + 1, GROUND - d["ankle"] - L * d.get("run_knee", 0.9) + bob)
    feet = []
    for u in (u_far, u_near):
        (fx, fy), ang = _foot_run(u, S, H)
        feet.append(((FEET[0] + fx, GROUND + fy), ang))
    p["feet"] = feet
    lean = d.get("run_lean", 12.0)
    p["lean"] = lean
    p["tilt"] = -lean * 0.5
    A = d.get("arm_swing", 50.0)
    arms = []
    for u in (u_far, u_near):
        a1 = -A * math.cos(2 * math.pi * u) + lean * 0.5
        arms.append((a1, a1 + d.get("elbow", 90.0)))
    p["arms"] = arms
    p["flow"] = 18 + 6 * math.sin(2 * math.pi * 2 * u_near)   # hair and antennas stream back
    p["breath"] = -bob * 0.3
    # a squash on each footfall and a stretch in the air: bouncy heroes get more of it
    p["squash"] = 1.0 - d.get("run_squash", 0.0) * bob / max(0.1, d.get("bob", 3.0))
    if i in (1, 5):
        p["fx"].append(("dust_step", (FEET[0] + S * 0.8 - 6, GROUND)))
    return p


def jump_pose(d, i):
    k = i - 8
    p = _base(d, "jump", k)
    L = d["L"]
    hx, hy = p["hip"]
    hip = (hx, hy - L * 0.08)
    p["hip"] = hip
    reach = d["ankle"]
    if k == 0:        # take-off: the body stretches, the back leg still pushing
        p["lean"] = 6
        p["feet"] = [((hip[0] + 0.28 * L, hip[1] + 0.62 * L + reach), 15.0),
                     ((hip[0] - 0.22 * L, min(GROUND - 2, hip[1] + 0.98 * L + reach)), 50.0)]
        p["arms"] = [(150.0, 172.0), (-45.0, -15.0)]
        p["face"], p["mouth"] = "open", "open"
        p["fx"].append(("dust_jump", (FEET[0], GROUND)))
    elif k == 1:      # rising: legs come up
        p["lean"] = 4
        p["feet"] = [((hip[0] + 0.32 * L, hip[1] + 0.5 * L + reach), 10.0),
                     ((hip[0] + 0.0 * L, hip[1] + 0.8 * L + reach), 35.0)]
        p["arms"] = [(158.0, 178.0), (40.0, 85.0)]
        p["face"], p["mouth"] = "open", "grin"
    else:             # airborne loop: a light pedalling flutter
        q = (k - 2) / 4.0
        s, c = math.sin(2 * math.pi * q), math.cos(2 * math.pi * q)
        p["lean"] = 3 + 1.5 * s
        p["feet"] = [((hip[0] + (0.3 + 0.05 * s) * L, hip[1] + (0.48 + 0.04 * c) * L + reach), 12.0),
                     ((hip[0] + (0.05 - 0.06 * s) * L, hip[1] + (0.74 - 0.04 * c) * L + reach), 30.0)]
        # the back arm waves up high, the front one reaches forward below the chin
        p["arms"] = [(150.0 + 12 * s, 170.0 + 14 * s), (55.0 - 10 * s, 95.0 - 12 * s)]
        p["face"], p["mouth"] = "open", "grin"
        p["hip"] = (hip[0], hip[1] + 0.8 * c)
    p["flow"] = -20 if k <= 1 else -12 + 4 * math.sin(k)  # things trail downward while rising
    return p


FLIP_ANGLES = [15, 55, 100, 145, 190, 235, 280, 322, 352, 0]
FLIP_PIVOT = (63.0, 68.0)


def double_jump_pose(d, i):
    k = i - 14
    p = _base(d, "djump", k)
    L, T = d["L"], d["T"]
    hx, hy = p["hip"]
    reach = d["ankle"]
    if k < 9:
        tuck = 1.0 if 1 <= k <= 7 else 0.6
        lean = 18 * tuck
        up = up_vec(lean)
        pivot = FLIP_PIVOT
        hip = sub(pivot, mul(up, d.get("pivot_up", T * 0.45)))
        p["hip"] = hip
        p["lean"] = lean
        p["feet"] = [((hip[0] + (0.38 + 0.12 * tuck) * L, hip[1] + (0.7 - 0.3 * tuck) * L + reach), -20.0),
                     ((hip[0] + (0.28 + 0.12 * tuck) * L, hip[1] + (0.78 - 0.3 * tuck) * L + reach), -10.0)]
        p["arms"] = [(70.0, 110.0), (80.0, 125.0)] if tuck == 1.0 else [(140.0, 165.0), (160.0, 180.0)]
        p["face"], p["mouth"] = ("closed", "grin") if 2 <= k <= 6 else ("open", "open")
        p["rot"] = FLIP_ANGLES[k]
        p["pivot"] = pivot
        p["flow"] = -25
        if 1 <= k <= 7:
            p["fx"].append(("flip_arc", p["pivot"], FLIP_ANGLES[k]))
    else:             # opened out, falling and ready to land; held until the feet touch ground
        hip = (hx, hy - L * 0.1)
        p["hip"] = hip
        p["lean"] = 2
        p["feet"] = [((hip[0] + 0.22 * L, hip[1] + 0.82 * L + reach), 18.0),
                     ((hip[0] - 0.08 * L, hip[1] + 0.9 * L + reach), 25.0)]
        p["arms"] = [(140.0, 162.0), (70.0, 105.0)]
        p["face"], p["mouth"] = "open", "grin"
        p["flow"] = -28
    return p


def slide_pose(d, i):
    k = i - 24
    p = _base(d, "slide", k)
    L = d["L"]
    hx, hy = p["hip"]
    full_lean = d.get("slide_lean", -62.0)
    low = GROUND - d.get("slide_hip", 12.0)
    steps = [(0.3, -22.0), (0.65, -44.0), (1.0, full_lean)]
    t, lean = steps[min(k, 2)]
    jitter = 0.0
    if k >= 3:
        q = (k - 3) / 5.0
        jitter = 0.8 * math.sin(2 * math.pi * q)
    hip = (lerp(hx, hx - 6 + d.get("slide_dx", 0.0), t), lerp(hy, low, t) + jitter)
    p["hip"] = hip
    p["lean"] = lean
    p["tilt"] = -lean * d.get("slide_head", 0.72)
    reach_near = lerp(0.45, 1.02, t) * L
    p["feet"] = [((hip[0] + lerp(0.0, 0.42, t) * L, GROUND), lerp(0.0, 10.0, t)),
                 ((hip[0] + reach_near, GROUND - 1.0 * t), lerp(0.0, -32.0, t))]
    # back hand drags on the floor, front hand thrown forward for balance
    p["arms"] = [(lerp(-40.0, -48.0, t), lerp(-10.0, -12.0, t)),
                 (lerp(60.0, 78.0, t), lerp(90.0, 102.0, t))]
    p["face"], p["mouth"] = ("open", "o") if k < 2 else ("open", "grin")
    p["look"] = (1.0, 0.2)
    p["flow"] = 30 + (4 * math.sin(k * 2.1) if k >= 3 else 0)
    if k >= 1:
        p["fx"].append(("slide_dust", k))
    p["squash"] = lerp(1.0, d.get("slide_squash", 1.0), t)
    return p


def death_pose(d, i):
    k = i - 32
    p = _base(d, "dead", k)
    L = d["L"]
    hx, hy = p["hip"]
    reach = d["ankle"]
    lie_y = GROUND - d.get("lie_hip", 14.0)
    lie_x = FEET[0] + d.get("lie_dx", 18.0)
    if k == 0:        # the hit: thrown back with the arms up
        hip = (hx - 2, hy - 2)
        p["lean"] = -16
        p["feet"] = [((hip[0] - 0.1 * L, GROUND), 10.0),
                     ((hip[0] + 0.35 * L, hip[1] + 0.72 * L + reach), -15.0)]
        p["arms"] = [(165.0, 192.0), (55.0, 30.0)]
        p["face"], p["mouth"] = "squeeze", "ouch"
        p["fx"].append(("impact",))
    elif k == 1:      # tipping over backwards, feet leaving the floor
        hip = (hx + 8, hy - 0.1 * L)
        p["lean"] = -38
        p["feet"] = [((hip[0] + 0.42 * L, hip[1] + 0.78 * L + reach), -25.0),
                     ((hip[0] + 0.62 * L, hip[1] + 0.62 * L + reach), -35.0)]
        p["arms"] = [(-175.0, -150.0), (85.0, 62.0)]
        p["face"], p["mouth"] = "squeeze", "ouch"
    elif k == 2:      # falling
        hip = (lerp(hx + 4, lie_x, 0.6) + d.get("fall_dx", 0.0), lerp(hy, lie_y, 0.65))
        p["lean"] = -70
        p["feet"] = [((hip[0] + 0.55 * L, hip[1] + 0.45 * L), -50.0),
                     ((hip[0] + 0.8 * L, hip[1] + 0.2 * L), -60.0)]
        p["arms"] = [(-160.0, -140.0), (105.0, 85.0)]
        p["face"], p["mouth"] = "squeeze", "ouch"
    else:             # on the back: impact, a small bounce, then flat out
        lift = {3: 0.0, 4: -4.0, 5: -1.0, 6: 0.0}[k]
        hip = (lie_x, lie_y + lift)
        p["lean"] = {3: -94.0, 4: -86.0, 5: -91.0, 6: -90.0}[k]
        legs = {3: ((0.4, -0.72), (0.66, -0.48)),
                4: ((0.3, -0.8), (0.6, -0.64)),
                5: ((0.52, -0.45), (0.76, -0.22)),
                6: ((0.6, -0.32), (0.86, 0.0))}[k]
        (a, b), (c, e) = legs
        p["feet"] = [((hip[0] + a * L, hip[1] + b * L + reach * 0.5), -70.0),
                     ((hip[0] + c * L, min(GROUND, hip[1] + e * L + reach)), -80.0)]
        # the far arm flops up into the air, the near one lies along the body, clear of the face
        p["arms"] = {3: [(-160.0, -130.0), (60.0, 95.0)],
                     4: [(-172.0, -145.0), (42.0, 78.0)],
                     5: [(-165.0, -122.0), (68.0, 95.0)],
                     6: [(-168.0, -118.0), (74.0, 98.0)]}[k]
        p["face"], p["mouth"] = ("squeeze", "ouch") if k < 5 else ("x", "ko")
        p["squash"] = 0.93 if k == 3 else 1.0
        if k == 3:
            p["fx"].append(("dust_fall", (hip[0], GROUND)))
        if k >= 5:
            p["fx"].append(("stars", k))
    p["hip"] = hip
    p["tilt"] = 0.0 if k < 3 else d.get("lie_tilt", 8.0)
    p["flow"] = 25 if k < 3 else 60
    return p


def hero_poses(d):
    poses = [run_pose(d, i) for i in range(8)]
    poses += [jump_pose(d, i) for i in range(8, 14)]
    poses += [double_jump_pose(d, i) for i in range(14, 24)]
    poses += [slide_pose(d, i) for i in range(24, 32)]
    poses += [death_pose(d, i) for i in range(32, 39)]
    return poses


def stand_pose(d, breath):
    """Idle pose for the picker previews: feet together, a breathing bob (breath 0 or 1)."""
    p = _base(d, "idle", breath)
    hx, hy = p["hip"]
    p["hip"] = (hx + 2, hy)
    p["feet"] = [((FEET[0] - 9, GROUND), 0.0), ((FEET[0] + 7, GROUND), 0.0)]
    p["arms"] = [(12.0 + 4 * breath, 35.0 + 6 * breath), (-14.0 - 4 * breath, 10.0 - 4 * breath)]
    p["breath"] = -1.5 * breath
    p["flow"] = 4 + 6 * breath
    p["tilt"] = -2 + 3 * breath
    p["mouth"] = "smile"
    return p


def skeleton(d, p):
    """Joint positions for a pose: hip, neck, shoulder, knees, ankles, elbows, hands."""
    hip = p["hip"]
    up = up_vec(p["lean"])
    neck = add(hip, mul(up, d["T"] + p["breath"]))
    shoulder = add(hip, mul(up, d["T"] * d.get("shoulder", 0.85) + p["breath"]))
    legs = []
    h, fl = d["ankle"], d.get("foot", 11.0)
    for (sole, ang), side in zip(p["feet"], (-1, 1)):
        # the sole point is the lowest point of the shoe, so a pointed toe or a raised toe never
        # pokes through the floor
        r = math.radians(ang)
        low = max(x * math.sin(r) + h * math.cos(r) for x in (-6.0, fl + 3.0))
        ankle = (sole[0], sole[1] - low)
        root = add(hip, (side * d.get("hip_w", 2.0), 0))
        knee, ankle2 = ik(root, ankle, d["thigh"], d["shin"], 1.0)
        legs.append({"hip": root, "knee": knee, "ankle": ankle2, "angle": ang, "sole": sole})
    arms = []
    for (a1, a2), side in zip(p["arms"], (-1, 1)):
        sh = add(shoulder, mul(up_vec(p["lean"] + 90), side * d.get("shoulder_w", 0.0)))
        elbow = add(sh, mul(dir_from(a1), d["upper"]))
        hand = add(elbow, mul(dir_from(a2), d["fore"]))
        floor = GROUND - d.get("hand_r", 5.0) - 1.5
        if hand[1] > floor:
            # a hand that would go through the floor rests on it instead
            elbow, hand = ik(sh, (hand[0], floor), d["upper"], d["fore"], -1.0 if hand[0] < sh[0] else 1.0)
        arms.append({"shoulder": sh, "elbow": elbow, "hand": hand, "a1": a1, "a2": a2})
    return {"hip": hip, "up": up, "neck": neck, "shoulder": shoulder, "legs": legs, "arms": arms}
