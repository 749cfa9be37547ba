"""The hub's popups: settings, hero/pet picker, upgrade and message, leaderboard sign-in.

Built by menus.py (`/usr/bin/python3 tools/art/menus.py`). Each builder lays its picture out around the places
where the popup code puts its children; those places are the constants below, in the popup's own
coordinates (its top-left corner is 0, 0).
"""

import menu_kit as k
from menu_kit import DARK_TEXT, pal

# ---------------------------------------------------------------- settings popup (800 x 480, at 0, 0)

CONFIG_PANEL = (170, 40, 460, 418)
CONFIG_TOGGLE_X = 494
CONFIG_ROWS = (("Sound", 124, "speaker"), ("Music", 196, "note"), ("Background", 319, "picture"),
               ("Effects", 387, "effects"))
SWITCH = (96, 44)
CONFIG_CLOSE_AT = (588, 14)
CLOSE_BUTTON = 58
WEB_PICTURE = (240, 50)
WEB_PICTURE_AT = (280, 254)

# ---------------------------------------------------------------- picker (800 x 480, at 0, 0)

PICKER_PANEL = (8, 30, 784, 440)
PICKER_CLOSE_AT = (734, 4)
CARD = (192, 360)
CARD_PREVIEW = (12, 12, 168, 164)       # window of the standing preview; its ground line is y 160
LEVEL_BAR = (172, 44)
CARD_LEVEL_BAR_AT = (10, 252)
CARD_BUTTON = (168, 56)
CARD_BUTTON_AT = (12, 300)

# ---------------------------------------------------------------- upgrade and message popups

UPGRADE = (420, 300)
UPGRADE_BACK = (150, 58)
UPGRADE_BACK_AT = (44, 222)
UPGRADE_BUTTON = (180, 58)
UPGRADE_BUTTON_AT = (204, 222)
UPGRADE_LEVEL_BAR_AT = (124, 170)
UPGRADE_VALUE_SLOTS = ((232, 65, 158, 36), (232, 119, 158, 36))   # wallet, then cost of the next level
MESSAGE = (380, 200)
OK_BUTTON = (124, 56)
OK_BUTTON_AT = (128, 128)

# ---------------------------------------------------------------- sign-in popup

SIGN_IN = (460, 340)
SIGN_IN_FIELDS = (("E-mail", 84), ("Password", 134), ("Nick", 184))
SIGN_IN_FIELD_BOX = (146, 288, 40)      # x, width, height of each field's white box
SIGN_IN_BUTTON = (180, 58)
SIGN_IN_CANCEL_AT = (40, 246)
SIGN_IN_SEND_AT = (240, 246)


def icon_for(name):
    return {
        "speaker": lambda cx, cy, s: k.icon_speaker(cx, cy, s),
        "note": lambda cx, cy, s: k.icon_note(cx, cy, s),
        "picture": lambda cx, cy, s: k.icon_picture(cx, cy, s),
        "effects": lambda cx, cy, s: k.icon_effects(cx, cy, s),
    }[name]


def close_button(doc, pressed=False):
    return k.round_button(doc, CLOSE_BUTTON, "red", k.icon_close, icon_size=26, pressed=pressed)


def faint_stars(spots, colour="#ffffff", alpha=0.07):
    return "".join(k.icon_star(x, y, s, fill=colour, sw=0, fill_opacity=alpha) for x, y, s in spots)


# ---------------------------------------------------------------- settings

def config_background(doc):
    x, y, w, h = CONFIG_PANEL
    # no dim of its own: the game lays one backdrop under whichever popup is on top
    out = [k.panel(doc, x, y, w, h)]
    out.append(faint_stars([(214, 300, 30), (590, 296, 26), (250, 440, 18), (560, 90, 20)]))
    for label, row_y, icon in CONFIG_ROWS:
        strip_y = row_y - 8
        out.append(k.well(doc, 194, strip_y, 412, 60, r=18))
        out.append(k.circle(226, row_y + 22, 21, doc.linear([(0, k.PANEL_TOP), (1, pal.UI_PANEL)]), sw=2.5))
        out.append(icon_for(icon)(226, row_y + 22, 26))
        out.append(k.text(label, 22, 258, row_y + 22, middle=True, fill=DARK_TEXT, outline=None))
        # the switch sits in a slot cut into the strip
        out.append(k.rrect(CONFIG_TOGGLE_X - 4, row_y - 3, SWITCH[0] + 8, SWITCH[1] + 6, 25, k.LILAC_SHADE, sw=0,
                           fill_opacity=0.7))
    out.append(k.ribbon(doc, 400, 46, 250, "SETTINGS", size=28))
    return "".join(out)


def switch(doc, on):
    w, h = SWITCH
    r = (h - 6) / 2
    if on:
        track = doc.linear([(0, "#4fc95a"), (1, "#7ee86e")])
    else:
        track = doc.linear([(0, "#8a80a8"), (1, "#b9b0d4")])
    out = [k.rrect(2, 3, w - 4, h - 6, r, track)]
    out.append(k.rrect(8, 6, w - 16, 6, 3, "#000000", sw=0, fill_opacity=0.15))
    knob_x = w - 2 - r if on else 2 + r
    out.append(k.circle(knob_x, h / 2 + 2, r - 1, "#000000", sw=0, fill_opacity=0.2))
    out.append(k.circle(knob_x, h / 2, r - 1, doc.linear([(0, "#ffffff"), (1, "#e3ddf3")])))
    out.append(k.ellipse(knob_x - 3, h / 2 - 6, r * 0.45, r * 0.25, "#ffffff", sw=0))
    if on:
        out.append(k.text("ON", 17, (2 + (w - 2 - 2 * r)) / 2 + 1, h / 2, anchor="middle", middle=True,
                          outline_width=3.5))
    else:
        out.append(k.text("OFF", 17, (2 * r + 2 + w - 2) / 2 - 1, h / 2, anchor="middle", middle=True,
                          fill="#efeaff", outline_width=3.5))
    return "".join(out)


def web_picture(doc):
    w, h = WEB_PICTURE
    return k.candy_button(doc, w, h, "blue", "Visit our site", size=19, icon=k.icon_globe, icon_size=30, lip=5)


def build_config():
    doc = k.Doc("MEDIA_ConfigPopup")
    doc.frame(800, 480, config_background(doc))
    doc.frame(CLOSE_BUTTON, CLOSE_BUTTON, close_button(doc))
    doc.frame(*WEB_PICTURE, web_picture(doc))
    doc.frame(*SWITCH, switch(doc, True))
    doc.frame(*SWITCH, switch(doc, False))
    return doc


# ---------------------------------------------------------------- picker

def picker_background(doc):
    x, y, w, h = PICKER_PANEL
    out = [k.panel(doc, x, y, w, h)]
    out.append(k.rrect(x + 10, 88, w - 20, 372, 20, k.PANEL_DEEP, sw=0, fill_opacity=0.45))
    out.append(faint_stars([(110, 160, 40), (300, 300, 30), (470, 180, 36), (640, 330, 44), (720, 150, 24),
                            (220, 420, 22), (560, 420, 26), (380, 120, 18)], alpha=0.08))
    out.append(k.ribbon(doc, 400, 40, 230, "SELECT", size=30))
    return "".join(out)


def card(doc):
    w, h = CARD
    out = [k.rrect(2, 8, w - 4, h - 10, 18, "#000000", sw=0, fill_opacity=0.3)]
    out.append(k.rrect(2, 2, w - 4, h - 10, 18, doc.linear([(0, "#ffffff"), (1, k.LILAC)])))
    px, py, pw, ph = CARD_PREVIEW
    sky = doc.linear([(0, "#6fcaff"), (1, "#d8f5ff")])
    out.append(k.rrect(px, py, pw, ph, 14, sky, sw=2.5))
    out.append(k.path(k.rounded_rect_path(px, py + ph - 34, pw, 34, (0, 0, 14, 14)), pal.FOREST_HILL_NEAR, sw=0))
    out.append(k.path(f"M{px} {py + ph - 34}Q{px + pw / 2} {py + ph - 44} {px + pw} {py + ph - 34}V{py + ph - 30}H{px}Z",
                      pal.FOREST_HILL_NEAR, sw=0))
    out.append(k.ellipse(px + pw / 2, 160, 46, 8, "#000000", sw=0, fill_opacity=0.18))
    out.append(k.rrect(px, py, pw, ph, 14, "none", sw=2.5))
    out.append(k.icon_sparkle(px + 22, py + 22, 14) + k.icon_sparkle(px + pw - 20, py + 36, 10))
    return "".join(out)


def level_bar(doc, level):
    w, h = LEVEL_BAR
    out = [k.rrect(2, 4, w - 4, h - 6, 19, "#000000", sw=0, fill_opacity=0.25)]
    out.append(k.rrect(2, 2, w - 4, h - 6, 19, doc.linear([(0, k.PANEL_TOP), (1, pal.UI_PANEL)])))
    out.append(k.text("LV", 15, 22, h / 2 - 1, anchor="middle", middle=True, fill=pal.UI_ACCENT, outline_width=3,
                      shade=False))
    for i in range(4):
        cx = 47 + i * 23
        if i < level:
            out.append(k.icon_star(cx, h / 2 - 1, 24, fill=pal.UI_ACCENT, sw=2.2))
        else:
            out.append(k.icon_star(cx, h / 2 - 1, 22, fill=k.PANEL_DEEP, sw=0))
            out.append(k.icon_star(cx, h / 2 - 1, 22, fill="none", sw=1.5, stroke_opacity=0.6))
    badge_x = w - 21
    if level >= 4:
        out.append(k.circle(badge_x, h / 2 - 1, 14, doc.linear([(0, "#fff0a0"), (1, "#ffb52e")]), sw=2.5))
        out.append(k.icon_crown(badge_x, h / 2 - 1, 20, fill="#ffffff"))
    else:
        out.append(k.circle(badge_x, h / 2 - 1, 14, doc.linear([(0, "#8aea6e"), (1, pal.UI_GOOD)]), sw=2.5))
        plus = (f"M{badge_x - 7} {h / 2 - 1}H{badge_x + 7}M{badge_x} {h / 2 - 8}V{h / 2 + 6}")
        out.append(k.path(plus, "none", stroke=k.OUTLINE, sw=7) + k.path(plus, "none", stroke="#ffffff", sw=3.5))
    return "".join(out)


def build_picker():
    doc = k.Doc("MEDIA_SelectCharPop")
    doc.frame(800, 480, picker_background(doc))
    doc.frame(CLOSE_BUTTON, CLOSE_BUTTON, close_button(doc))
    doc.frame(*CARD, card(doc))
    for level in range(5):
        doc.frame(*LEVEL_BAR, level_bar(doc, level))
    doc.frame(*CARD_BUTTON, k.candy_button(doc, *CARD_BUTTON, "green", "SELECT", size=22,
                                           icon=lambda cx, cy, s: k.icon_check(cx, cy, s), icon_size=24))
    doc.frame(*CARD_BUTTON, k.candy_button(doc, *CARD_BUTTON, "orange", "UNLOCK", size=22,
                                           icon=lambda cx, cy, s: k.icon_lock(cx, cy, s, fill="#ffe680"),
                                           icon_size=26))
    return doc


# ---------------------------------------------------------------- upgrade and message

def upgrade_background(doc):
    w, h = UPGRADE
    out = [k.panel(doc, 2, 22, w - 4, 268)]
    for row_y, caption, icon in ((60, "QuibPowa", "coin"), (114, "Next level", "next")):
        out.append(k.well(doc, 22, row_y, w - 44, 46, r=16))
        out.append(k.icon_coin(48, row_y + 23, 34))
        if icon == "next":
            arrow = k.poly([(62, row_y + 12), (70, row_y + 3), (78, row_y + 12), (73, row_y + 12), (73, row_y + 20),
                            (67, row_y + 20), (67, row_y + 12)])
            out.append(k.path(arrow, pal.UI_GOOD, sw=2))
        out.append(k.text(caption, 18, 82, row_y + 23, middle=True, fill=DARK_TEXT, outline=None))
    for sx, sy, sw, sh in UPGRADE_VALUE_SLOTS:
        out.append(k.rrect(sx, sy, sw, sh, sh / 2, "#ffffff", sw=2))
    out.append(k.ribbon(doc, w / 2, 26, 200, "UPGRADE", size=26))
    return "".join(out)


def message_background(doc):
    w, h = MESSAGE
    out = [k.panel(doc, 2, 2, w - 4, 188, r=24)]
    out.append(k.well(doc, 12, 22, w - 24, 96, r=16, light=k.CREAM, deep=k.CREAM_SHADE))
    out.append(k.icon_sparkle(26, 16, 14) + k.icon_sparkle(w - 26, 16, 14))
    return "".join(out)


def build_upgrade():
    doc = k.Doc("MEDIA_UpgradePopup")
    doc.frame(*UPGRADE, upgrade_background(doc))
    doc.frame(*UPGRADE_BACK, k.candy_button(doc, *UPGRADE_BACK, "blue", "BACK", size=22))
    doc.frame(*UPGRADE_BUTTON, k.candy_button(doc, *UPGRADE_BUTTON, "green", "UPGRADE", size=22,
                                              icon=lambda cx, cy, s: k.icon_coin(cx, cy, s), icon_size=28))
    doc.frame(*MESSAGE, message_background(doc))
    doc.frame(*OK_BUTTON, k.candy_button(doc, *OK_BUTTON, "green", "OK", size=26))
    # 5: UPGRADE while the wallet is short of the price or the level is the highest: flat grey, no gloss
    doc.frame(*UPGRADE_BUTTON, k.candy_button(doc, *UPGRADE_BUTTON, "grey", "UPGRADE", size=22,
                                              icon=lambda cx, cy, s: k.icon_lock(cx, cy, s, fill="#bdb7c9"),
                                              icon_size=26, caption_colour="#f1eff5"))
    return doc


# ---------------------------------------------------------------- sign-in

def sign_in_background(doc):
    w, h = SIGN_IN
    out = [k.panel(doc, 2, 22, w - 4, 308)]
    out.append(k.text("Sign in to post your best score", 15, w / 2, 70, anchor="middle", middle=True,
                      fill="#e6deff", outline=None))
    box_x, box_w, box_h = SIGN_IN_FIELD_BOX
    for caption, row_y in SIGN_IN_FIELDS:
        out.append(k.text(caption, 17, box_x - 12, row_y + box_h / 2, anchor="end", middle=True,
                          outline_width=3.5, shade=False))
        out.append(k.rrect(box_x, row_y, box_w, box_h, 12, doc.linear([(0, k.LILAC_SHADE), (0.2, "#ffffff")]),
                           sw=2.5))
    out.append(k.ribbon(doc, w / 2, 26, 270, "LEADERBOARD", size=24))
    return "".join(out)


def build_ranking():
    doc = k.Doc("MEDIA_RankingPopup")
    doc.frame(*SIGN_IN, sign_in_background(doc))
    send_icon = lambda cx, cy, s: k.icon_arrow_right(cx, cy, s)  # noqa: E731
    for pressed in (False, True):
        doc.frame(*SIGN_IN_BUTTON, k.candy_button(doc, *SIGN_IN_BUTTON, "green", "SEND", size=24, icon=send_icon,
                                                  icon_size=26, pressed=pressed))
    for pressed in (False, True):
        doc.frame(*SIGN_IN_BUTTON, k.candy_button(doc, *SIGN_IN_BUTTON, "red", "CANCEL", size=24,
                                                  pressed=pressed))
    return doc
