"""Hub pictures of the heroes and the pet (run tools/art/characters.py, not this file).

MEDIA_StandCharSheets: 14 picker previews, 168 x 164 each: the size of the picture window of a picker
    card, feet on (84, 146) so that they stand on the card's grass shadow.
MEDIA_MiniFace: 4 heads for the score and ranking rows, 40 x 40, entry = hero id, no backdrop: the rows
    have a round slot of their own.
MEDIA_Charbutton: 4 hero buttons, 160 x 180, in the order Quib, Robo, Gimli, Velma: the hero standing on
    the hub's big podium, feet on (80, 170), with a small swap badge.
MEDIA_PetButton: 1 pet button, 110 x 170: the blade hovering over the small podium.
"""

import char_gimli
import char_quib
import char_robo
import char_saber
import char_velma
import palette as P
from char_hero import render_pose
from char_pose import FEET, stand_pose
from char_svg import OUT, Painter, num, pt

STAND_W, STAND_H = 168, 164
STAND_FEET = (84.0, 146.0)
STAND_SCALE = 1.22
SILHOUETTE = "#2c2545"

FACE = 40
BUTTON_W, BUTTON_H = 160, 180
BUTTON_FEET = (80.0, 170.0)
BUTTON_SCALE = 1.32
PET_W, PET_H = 110, 170

HEROES = {"quib": char_quib, "velma": char_velma, "robo": char_robo, "gimli": char_gimli}
# how each head sits in the 40 x 40 face box: centre offset and the size handed to the hero's face()
FACE_FIT = {"quib": (0.5, 1.5, 0.86), "velma": (5.0, 2.0, 0.8), "robo": (0.0, 1.5, 0.86), "gimli": (0.5, -0.5, 0.9)}


def defs():
    return "".join([char_velma.DEFS, char_robo.DEFS, char_gimli.DEFS, char_saber.DEFS,
                    '<radialGradient id="hub-hover" cx="0.5" cy="0.5" r="0.5">'
                    '<stop offset="0" stop-color="#c8fdff" stop-opacity="0.8"/>'
                    '<stop offset="1" stop-color="#7df9ff" stop-opacity="0"/></radialGradient>'])


# --- picker previews ------------------------------------------------------------------------------

def _padlock(p, c, s=1.0):
    x, y = c
    shackle = (f"M{num(x - 8 * s)} {num(y - 2 * s)} L{num(x - 8 * s)} {num(y - 9 * s)} "
               f"Q{num(x - 8 * s)} {num(y - 19 * s)} {num(x)} {num(y - 19 * s)} "
               f"Q{num(x + 8 * s)} {num(y - 19 * s)} {num(x + 8 * s)} {num(y - 9 * s)} L{num(x + 8 * s)} {num(y - 2 * s)}")
    p.curve(shackle, OUT, 9 * s)
    p.curve(shackle, "#c9ced9", 4 * s)
    p.rect(x - 14 * s, y - 4 * s, 28 * s, 24 * s, P.UI_ACCENT, OUT, 3, rx=5 * s)
    p.rect(x - 11 * s, y - 1.5 * s, 22 * s, 4 * s, "#fff0a8", None, 0, rx=2 * s)
    p.circle((x, y + 6 * s), 3.6 * s, OUT, None, 0)
    p.path(f"M{num(x - 2 * s)} {num(y + 7 * s)} L{num(x + 2 * s)} {num(y + 7 * s)} L{num(x + 1.2 * s)} {num(y + 14 * s)} "
           f"L{num(x - 1.2 * s)} {num(y + 14 * s)} Z", OUT, None, 0)


def _figure(p, mod, breath, locked, feet, scale):
    """The hero's idle pose, feet on `feet`, drawn `scale` times its size in the run."""
    tx = feet[0] - FEET[0] * scale
    ty = feet[1] - FEET[1] * scale
    p.raw(f'<g transform="translate({num(tx)} {num(ty)}) scale({scale})">')
    p.raw(render_pose(mod, stand_pose(mod.DIMS, breath), SILHOUETTE if locked else None))
    p.raw("</g>")


def _hero_preview(mod, breath, locked):
    # the card draws the grass and the shadow; the figure only has to stand on it
    p = Painter()
    _figure(p, mod, breath, locked, STAND_FEET, STAND_SCALE)
    if locked:
        _padlock(p, (STAND_FEET[0] + 2, 88))
    return p.svg()


def _hover_saber(p, centre, size, locked=False, angle=24.0):
    q = Painter(SILHOUETTE if locked else None)
    char_saber.icon(q, centre, size, angle=angle)
    k = size / 132.0
    for dx, dy, r in ((32, -32, 3.5), (-34, -6, 2.6), (30, 32, 2.2)):
        char_saber.sparkle(q, (centre[0] + dx * k, centre[1] + dy * k), r)
    p.raw(q.svg())


def _saber_preview(locked):
    p = Painter()
    _hover_saber(p, (STAND_W / 2 + 2, 76), 132, locked)
    if locked:
        _padlock(p, (STAND_FEET[0] + 2, 88))
    return p.svg()


def stand_sheet():
    frames = []
    for key in ("quib", "gimli", "robo"):
        mod = HEROES[key]
        frames += [_hero_preview(mod, 0, True), _hero_preview(mod, 0, False), _hero_preview(mod, 1, False)]
    frames += [_saber_preview(True), _saber_preview(False)]
    mod = HEROES["velma"]
    frames += [_hero_preview(mod, 0, True), _hero_preview(mod, 0, False), _hero_preview(mod, 1, False)]
    return [(STAND_W, STAND_H, f) for f in frames]


# --- faces ----------------------------------------------------------------------------------------

def mini_faces():
    frames = []
    for key in ("quib", "velma", "robo", "gimli"):
        p = Painter()
        dx, dy, k = FACE_FIT[key]
        HEROES[key].face(p, (FACE / 2 + dx, FACE / 2 + dy), FACE * k)
        frames.append((FACE, FACE, p.svg()))
    return frames


# --- hub buttons ----------------------------------------------------------------------------------

def _swap_badge(p, c):
    # a little round badge with two turning arrows: tap to change
    p.circle(c, 12, P.UI_ACCENT, OUT, 2.6)
    for rot_deg in (0, 180):
        p.begin(f"rotate({rot_deg} {pt(c)})")
        p.curve(f"M{pt((c[0] - 6.5, c[1] + 1))} Q{pt((c[0] - 6, c[1] - 6.5))} {pt((c[0] + 1, c[1] - 6.5))}", OUT, 2.4)
        p.path(f"M{pt((c[0] + 0.5, c[1] - 9.5))} L{pt((c[0] + 4.5, c[1] - 6.5))} L{pt((c[0] + 0.5, c[1] - 3.5))} Z",
               OUT, None, 0)
        p.end()


def _hero_button(key):
    p = Painter()
    p.ellipse((BUTTON_FEET[0] + 2, BUTTON_FEET[1] + 1), 40, 5.5, "#000000", None, 0, op=0.2)
    _figure(p, HEROES[key], 0, False, BUTTON_FEET, BUTTON_SCALE)
    _swap_badge(p, (BUTTON_W - 22, BUTTON_H - 24))
    return p.svg()


def hero_buttons():
    return [(BUTTON_W, BUTTON_H, _hero_button(k)) for k in ("quib", "robo", "gimli", "velma")]


def pet_button():
    p = Painter()
    # the blade's light pooled on the podium under it
    p.ellipse((PET_W / 2, PET_H - 7), 36, 6.5, "url(#hub-hover)", None, 0)
    _hover_saber(p, (PET_W / 2 + 1, 84), 128, angle=20)
    _swap_badge(p, (PET_W - 16, PET_H - 18))
    return [(PET_W, PET_H, p.svg())]
