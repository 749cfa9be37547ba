"""The run screen's popups: game over (MEDIA_PopupBg, MEDIA_BtnPlayAgain) and the start notice
(MEDIA_DESKTOP_START). Built by menus.py (`/usr/bin/python3 tools/art/menus.py`).

Both backgrounds are as wide as the canvas (the game-over slide ends at x = 0 only for an 800-wide popup);
the places of the labels and buttons, in the popup's own coordinates, are the constants below.
"""

import menu_hub
import menu_kit as k
from menu_kit import DARK_TEXT, pal

# ---------------------------------------------------------------- game over

GAME_OVER_PANEL = (200, 44, 400, 392)
SCORE_WELL = (226, 98, 348, 118)        # "SCORE" caption on top, the run's score (size 45) centred at x 400
BEST_WELL = (226, 228, 348, 64)         # crown and "BEST" on the left, the best score (size 30) in x 350..562
NEW_BEST = (136, 52)                    # the badge that pops in over the best well's top-right corner
BACK_BUTTON = (136, 70)
BACK_BUTTON_AT = (226, 320)
PLAY_BUTTON = (200, 70)
PLAY_BUTTON_AT = (374, 320)

# ---------------------------------------------------------------- start notice

CHECK_BOX = (44, 44)
CHECK_BOX_AT = (118, 370)
CONTINUE_BUTTON = (220, 70)
CONTINUE_AT = (500, 358)
NOTICE_PANEL = (60, 34, 680, 420)
GHOST_BODY, GHOST_SHADE, GHOST_BELLY, GHOST_LINE = "#ffe2a8", "#f5cf94", "#fff6e6", "#a79dbf"


def game_over_background(doc):
    x, y, w, h = GAME_OVER_PANEL
    # no dim of its own: the game lays one backdrop under whichever popup is on top
    out = [k.panel(doc, x, y, w, h)]
    sx, sy, sw, sh = SCORE_WELL
    out.append(k.rrect(sx, sy, sw, sh, 20, doc.linear([(0, "#1f1838"), (0.25, k.PANEL_DEEP), (1, "#3a2f66")]),
                       sw=2.5))
    out.append(k.text("SCORE", 18, 400, sy + 22, anchor="middle", middle=True, fill="#cfc4ff", outline=None,
                      letter_spacing=3))
    out.append(k.icon_sparkle(sx + 24, sy + 24, 16) + k.icon_sparkle(sx + sw - 26, sy + sh - 26, 20)
               + k.icon_sparkle(sx + sw - 48, sy + 20, 10))
    bx, by, bw, bh = BEST_WELL
    out.append(k.well(doc, bx, by, bw, bh, r=18, light=k.CREAM, deep=k.CREAM_SHADE))
    out.append(k.icon_crown(bx + 32, by + bh / 2 + 1, 36))
    out.append(k.text("BEST", 20, bx + 60, by + bh / 2, middle=True, fill=DARK_TEXT, outline=None))
    out.append(k.rrect(bx + 120, by + 8, bw - 130, bh - 16, 16, "#ffffff", sw=2, fill_opacity=0.9))
    out.append(k.ribbon(doc, 400, 48, 290, "GAME OVER", size=34))
    return "".join(out)


def play_again_button(doc, w, h, pressed=False):
    return k.candy_button(doc, w, h, "green", "PLAY AGAIN", size=22, icon=k.icon_replay, icon_size=30,
                          pressed=pressed, lip=7)


def build_game_over():
    doc = k.Doc("MEDIA_PopupBg")
    doc.frame(800, 480, game_over_background(doc))
    doc.frame(*BACK_BUTTON, k.candy_button(doc, *BACK_BUTTON, "blue", "BACK", size=22, icon=k.icon_home,
                                           icon_size=28, lip=7))
    doc.frame(*PLAY_BUTTON, play_again_button(doc, *PLAY_BUTTON))
    return doc


def build_new_best():
    doc = k.Doc("MEDIA_NewBest")
    doc.frame(*NEW_BEST, new_best_badge(doc))
    return doc


def new_best_badge(doc):
    """A tilted red tag with a star, stuck on beside the best score when a run beats it."""
    w, h = NEW_BEST
    top, bottom, lip = k.BUTTON_COLOURS["red"][:3]
    body = [k.rrect(6, 10, w - 12, h - 16, 14, lip),
            k.rrect(6, 6, w - 12, h - 16, 14, doc.linear([(0, top), (1, bottom)])),
            k.rrect(14, 10, w - 28, 8, 4, "#ffffff", sw=0, fill_opacity=0.3),
            k.icon_star(24, 23, 22, fill=pal.UI_ACCENT),
            k.text("NEW BEST!", 17, 40, 23, middle=True, max_width=w - 52)]
    return f'<g transform="rotate(-7 {k.num(w / 2)} {k.num(h / 2)})">' + "".join(body) + "</g>"


def build_play_again():
    doc = k.Doc("MEDIA_BtnPlayAgain")
    doc.frame(*PLAY_BUTTON, play_again_button(doc, *PLAY_BUTTON))
    doc.frame(*PLAY_BUTTON, play_again_button(doc, *PLAY_BUTTON, pressed=True))
    return doc


# ---------------------------------------------------------------- start notice

def runner(cx, cy, r, sliding=False, ghost=False):
    """A tiny orange runner for the pictograms: a round body, one big eye, two feet; flat and long when sliding.

    A ghost (where the runner came from) is drawn in pale colours rather than faded, which rasterises cheaper.
    """
    body, shade, belly, line = (GHOST_BODY, GHOST_SHADE, GHOST_BELLY, GHOST_LINE) if ghost else \
        (pal.QUIB_BODY, pal.QUIB_BODY_SHADE, pal.QUIB_BELLY, k.OUTLINE)
    rx, ry = (r * 1.3, r * 0.72) if sliding else (r, r)
    foot_y = cy + ry * 0.92
    feet = ((cx + rx * 0.35, foot_y, r * 0.34), (cx + rx * 0.85, foot_y - ry * 0.1, r * 0.3)) if sliding else \
        ((cx - r * 0.35, foot_y, r * 0.32), (cx + r * 0.4, foot_y, r * 0.32))
    out = ["".join(k.ellipse(fx, fy, fr, fr * 0.6, shade, stroke=line, sw=2) for fx, fy, fr in feet)]
    out.append(k.ellipse(cx, cy, rx, ry, body, stroke=line, sw=2.5))
    out.append(k.ellipse(cx - rx * 0.15, cy + ry * 0.38, rx * 0.5, ry * 0.36, belly, sw=0))
    eye_x, eye_y = cx + rx * 0.42, cy - ry * 0.22
    out.append(k.ellipse(eye_x, eye_y, r * 0.26, r * 0.3, "#ffffff", stroke=line, sw=1.8))
    out.append(k.ellipse(eye_x + r * 0.08, eye_y + r * 0.02, r * 0.12, r * 0.16, line, sw=0))
    if sliding:
        lines = "".join(f"M{k.num(cx - rx - 6 - i * 3)} {k.num(cy - ry * 0.4 + i * ry * 0.5)}h-{10 - i * 2}"
                        for i in range(3))
        out.append(k.path(lines, "none", stroke=k.OUTLINE, sw=2.5))
    return "".join(out)


def jump_pictogram(doc, x, y, w, h):
    ground = y + h - 14
    out = [k.rrect(x, y, w, h, 16, doc.linear([(0, "#bfeaff"), (1, "#e8f8ff")]), sw=2.5)]
    out.append(k.path(f"M{x + 2} {ground}H{x + w - 2}V{y + h - 14 + 12}H{x + 2}Z", pal.FOREST_GRASS, sw=0))
    out.append(k.path(f"M{x} {ground}H{x + w}", "none", sw=2.5))
    out.append(k.rrect(x + w / 2 - 16, ground - 30, 32, 30, 5, pal.OFFICE_FLOOR_TOP, sw=2.5))
    arc = f"M{x + 34} {ground - 17}Q{x + w / 2} {y - 26} {x + w - 34} {ground - 17}"
    out.append(k.path(arc, "none", stroke=k.OUTLINE, sw=3, stroke_dasharray="2 9", stroke_opacity=0.6))
    out.append(runner(x + 34, ground - 17, 13, ghost=True))
    out.append(runner(x + w / 2, y + 30, 13))
    out.append(runner(x + w - 34, ground - 17, 13))
    return "".join(out)


def slide_pictogram(doc, x, y, w, h):
    ground = y + h - 14
    out = [k.rrect(x, y, w, h, 16, doc.linear([(0, "#bfeaff"), (1, "#e8f8ff")]), sw=2.5)]
    out.append(k.path(f"M{x + 2} {ground}H{x + w - 2}V{y + h - 14 + 12}H{x + 2}Z", pal.FOREST_GRASS, sw=0))
    out.append(k.path(f"M{x} {ground}H{x + w}", "none", sw=2.5))
    shelf_y = ground - 34
    out.append(k.path(f"M{x + w / 2 - 8} {y + 2}V{shelf_y}M{x + w / 2 + 8} {y + 2}V{shelf_y}", "none", sw=2.5))
    out.append(k.rrect(x + w / 2 - 30, shelf_y - 16, 60, 16, 4, pal.OFFICE_FLOOR_TOP, sw=2.5))
    out.append(runner(x + 30, ground - 17, 13, ghost=True))
    out.append(runner(x + w / 2 - 2, ground - 13, 13, sliding=True))
    return "".join(out)


def control_card(doc, x, y, w, h, title, colour, keys, pictogram, hint):
    top, bottom, lip = k.BUTTON_COLOURS[colour][:3]
    out = [k.rrect(x, y + 6, w, h, 20, "#000000", sw=0, fill_opacity=0.25)]
    out.append(k.rrect(x, y, w, h, 20, doc.linear([(0, "#ffffff"), (1, k.LILAC)])))
    band = k.rounded_rect_path(x, y, w, 44, (20, 20, 0, 0))
    out.append(k.path(band, doc.linear([(0, top), (1, bottom)])))
    out.append(k.text(title, 26, x + w / 2, y + 23, anchor="middle", middle=True))
    out.append(pictogram(doc, x + 16, y + 56, w - 32, 100))
    # key caps with "or" between them, centred under the picture
    gap = 40
    total = sum(kw for _, kw, _ in keys) + gap * (len(keys) - 1)
    kx = x + (w - total) / 2
    ky = y + 170
    for index, (caption, kw, icon) in enumerate(keys):
        out.append(k.keycap(doc, kx, ky, kw, 52, caption, size=20, icon=icon))
        kx += kw
        if index < len(keys) - 1:
            out.append(k.text("or", 17, kx + gap / 2, ky + 25, anchor="middle", middle=True, fill=DARK_TEXT,
                              outline=None))
            kx += gap
    out.append(k.text(hint, 14, x + w / 2, y + h - 18, anchor="middle", middle=True, fill="#5a4a91", outline=None,
                      max_width=w - 24))
    return "".join(out)


def notice_background(doc):
    out = [menu_hub.scenery(doc, sun=None, clouds=False)]
    x, y, w, h = NOTICE_PANEL
    out.append(k.panel(doc, x, y, w, h))
    out.append(control_card(doc, 90, 84, 300, 262, "JUMP", "green",
                            [("", 64, k.arrow_glyph("up")), ("SPACE", 132, None)], jump_pictogram,
                            "Press again in the air for a double jump"))
    out.append(control_card(doc, 410, 84, 300, 262, "SLIDE", "blue",
                            [("", 64, k.arrow_glyph("down")), ("CTRL", 104, None)], slide_pictogram,
                            "Hold it down to keep sliding"))
    cx, cy = CHECK_BOX_AT
    out.append(k.text("Don't show again", 20, cx + CHECK_BOX[0] + 14, cy + CHECK_BOX[1] / 2 - 2, middle=True,
                      outline_width=4, shade=False))
    out.append(k.ribbon(doc, 400, 38, 280, "HOW TO PLAY", size=30))
    return "".join(out)


def check_box(doc, ticked):
    w, h = CHECK_BOX
    out = [k.rrect(2, 6, w - 4, h - 8, 10, k.LILAC_DEEP)]
    out.append(k.rrect(2, 2, w - 4, h - 8, 10, doc.linear([(0, k.LILAC_SHADE), (0.25, "#ffffff")])))
    if ticked:
        out.append(k.icon_check(w / 2 + 1, h / 2 - 4, 38, colour=pal.UI_GOOD))
    return "".join(out)


def build_start_notice():
    doc = k.Doc("MEDIA_DESKTOP_START")
    # entry 0 is never shown; a tiny transparent square keeps the numbering of the others
    doc.frame(4, 4, '<rect width="4" height="4" fill="#000000" fill-opacity="0"/>')
    doc.frame(*CHECK_BOX, check_box(doc, False))
    doc.frame(*CHECK_BOX, check_box(doc, True))
    doc.frame(*CONTINUE_BUTTON, k.candy_button(doc, *CONTINUE_BUTTON, "green", "CONTINUE", size=24,
                                               icon=k.icon_arrow_right, icon_size=30, lip=7))
    doc.frame(800, 480, notice_background(doc))
    return doc
