"""The hub's art (MEDIA_SelectCharScreen). Built by menus.py: `/usr/bin/python3 tools/art/menus.py`.

The hub code places its children on this background; the places below are the calm areas left for them:
  wallet label  inside the plaque     (552, 18) - (700, 58)
  hero button   over the big podium   centre x 548, standing on y 318
  pet button    over the small podium centre x 716, standing on y 318
  tabs          best scores (6, 88), ranking (214, 88), each 206 x 52
  rows          x 0 from y 140 down, 424 wide, on the board (0..432, 136..472)
  settings      (726, 6);  run button (556, 382)
"""

import math

import menu_kit as k
from menu_kit import OUTLINE, pal

ROW_WIDTH = 424
SCORE_ROW_HEIGHT = 66
RANKING_ROW_HEIGHT = 38
TAB_WIDTH, TAB_HEIGHT = 206, 52
RUN_BUTTON = (236, 90)
SETTINGS_BUTTON = 66

HERO_PODIUM = (548, 326, 92, 20)
PET_PODIUM = (716, 326, 66, 16)
BOARD = (0, 136, 432, 336)
MUTED_GOLD = "#d8b54a"


def cloud(cx, cy, s):
    """A puffy cloud: its blobs as one path, stroked first for the rim and filled again on top."""
    blobs = [(-0.9, 0.15, 0.45), (-0.35, -0.2, 0.6), (0.3, -0.3, 0.55), (0.85, 0.1, 0.42), (0.0, 0.2, 0.5)]
    d = "".join(f"M{k.num(cx + dx * s - r * s)} {k.num(cy + dy * s)}a{k.num(r * s)} {k.num(r * s)} 0 1 1 {k.num(2 * r * s)} 0"
                f"a{k.num(r * s)} {k.num(r * s)} 0 1 1 {k.num(-2 * r * s)} 0Z" for dx, dy, r in blobs)
    d += k.rounded_rect_path(cx - 1.2 * s, cy + 0.05 * s, 2.4 * s, 0.62 * s, (0.3 * s,) * 4)
    shade = k.rrect(cx - 1.05 * s, cy + 0.42 * s, 2.1 * s, 0.2 * s, 0.1 * s, "#d8efff", sw=0)
    return k.path(d, "none", stroke="#6fb9e6", sw=5) + k.path(d, "#ffffff", sw=0) + shade


def clip_to_canvas(points, width=800, height=480):
    """The polygon cut to the canvas rectangle, so no ray reaches past the frame."""
    def cut(pts, inside, cross):
        out = []
        for i, cur in enumerate(pts):
            prev = pts[i - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur))
        return out

    def at_x(x):
        return lambda p, q: (x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0]))

    def at_y(y):
        return lambda p, q: (p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y)

    for inside, cross in ((lambda p: p[0] >= 0, at_x(0)), (lambda p: p[0] <= width, at_x(width)),
                          (lambda p: p[1] >= 0, at_y(0)), (lambda p: p[1] <= height, at_y(height))):
        points = cut(points, inside, cross)
        if not points:
            break
    return points


def sunburst(cx, cy, rays=18, reach=1000):
    d = []
    for i in range(rays):
        a0 = (i / rays) * 2 * math.pi
        a1 = a0 + math.pi / rays
        ray = clip_to_canvas([(cx, cy), (cx + reach * math.cos(a0), cy + reach * math.sin(a0)),
                              (cx + reach * math.cos(a1), cy + reach * math.sin(a1))])
        if ray:
            d.append(k.poly(ray))
    return k.path("".join(d), "#ffffff", sw=0, fill_opacity=0.16)


def hill_line(points):
    d = f"M{k.num(points[0][0])} {k.num(points[0][1])}"
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        mx = (x0 + x1) / 2
        d += f"C{k.num(mx)} {k.num(y0)} {k.num(mx)} {k.num(y1)} {k.num(x1)} {k.num(y1)}"
    return d


def hill_path(points, bottom=480):
    """A smooth hill line through the points, closed down to the bottom edge."""
    return (f"M{k.num(points[0][0])} {bottom}L" + hill_line(points)[1:]
            + f"L{k.num(points[-1][0])} {bottom}Z")


def hill(points, fill, rim=k.OUTLINE, bottom=480):
    """Filled hill with its outline along the top only, so no dark edge shows at the canvas sides."""
    return k.path(hill_path(points, bottom), fill, sw=0) + k.path(hill_line(points), "none", stroke=rim, stroke_linecap="butt")


def tree(x, base_y, h):
    trunk = k.rrect(x - h * 0.07, base_y - h * 0.45, h * 0.14, h * 0.47, 3, pal.TREE_TRUNK, sw=2.5)
    crown = k.circle(x, base_y - h * 0.62, h * 0.32, pal.TREE_LEAVES, sw=2.5)
    light = k.circle(x - h * 0.1, base_y - h * 0.72, h * 0.12, "#ffffff", sw=0, fill_opacity=0.18)
    return trunk + crown + light


def office_tower(x, base_y, w, h):
    out = [k.rrect(x, base_y - h, w, h + 4, 4, pal.OFFICE_WALL, sw=2.5)]
    out.append(k.rrect(x - 4, base_y - h - 8, w + 8, 12, 3, pal.OFFICE_WALL_SHADE, sw=2.5))
    cols = int((w - 8) // 14)
    rows = int((h - 14) // 18)
    win = []
    for r in range(rows):
        for c in range(cols):
            win.append(k.rounded_rect_path(x + 7 + c * 14, base_y - h + 10 + r * 18, 8, 11, (2, 2, 2, 2)))
    out.append(k.path("".join(win), pal.OFFICE_WINDOW, sw=1.5))
    return "".join(out)


def podium(doc, cx, cy, rx, ry, label):
    depth = 18
    side = (f"M{k.num(cx - rx)} {k.num(cy)}V{k.num(cy + depth)}A{k.num(rx)} {k.num(ry)} 0 0 0 {k.num(cx + rx)} {k.num(cy + depth)}"
            f"V{k.num(cy)}Z")
    out = [k.ellipse(cx, cy + depth + 6, rx + 6, ry + 2, "#000000", sw=0, fill_opacity=0.2)]
    out.append(k.path(side, doc.linear([(0, pal.UI_PANEL_LIGHT), (1, pal.UI_PANEL)])))
    out.append(k.ellipse(cx, cy, rx, ry, doc.linear([(0, "#d9ceff"), (1, "#a996e8")])))
    out.append(k.ellipse(cx, cy - 2, rx * 0.72, ry * 0.55, "#ffffff", sw=0, fill_opacity=0.35))
    out.append(k.text(label, 13, cx, cy + ry + depth * 0.45, anchor="middle", middle=True, outline_width=3,
                      shade=False, letter_spacing=1.5))
    return "".join(out)


def logo(doc):
    size = 52
    x, base = 20, 66
    fill = doc.linear([(0, "#fff3a0"), (0.45, pal.UI_ACCENT), (1, "#ff9a1f")])
    d, width = k.svgtext.text_path("Quib Tavlin", size, x, base, letter_spacing=1)
    d_drop, _ = k.svgtext.text_path("Quib Tavlin", size, x, base + 5, letter_spacing=1)
    out = [k.path(d_drop, OUTLINE, stroke=OUTLINE, sw=10)]
    out.append(k.path(d, fill, stroke=OUTLINE, sw=9, paint_order="stroke"))
    out.append(k.icon_sparkle(x + width + 8, base - 40, 22))
    out.append(k.icon_sparkle(x + width - 4, base - 52, 12))
    out.append(k.icon_sparkle(x - 6, base + 4, 12))
    return "".join(out)


def wallet_plaque(doc):
    out = [k.rrect(514, 16, 196, 46, 23, "#000000", sw=0, fill_opacity=0.25)]
    out.append(k.rrect(514, 12, 196, 46, 23, doc.linear([(0, pal.UI_PANEL_LIGHT), (1, pal.UI_PANEL)])))
    out.append(k.rrect(548, 17, 154, 36, 18, k.PANEL_DEEP, sw=0, fill_opacity=0.55))
    out.append(k.icon_coin(522, 35, 52))
    return "".join(out)


def board(doc):
    x, y, w, h = BOARD
    out = [k.path(k.rounded_rect_path(x, y + 8, w, h, (0, 26, 26, 0)), "#000000", sw=0, fill_opacity=0.22)]
    out.append(k.open_shape(x, y, w, h, 26, doc.linear([(0, k.PANEL_TOP), (1, pal.UI_PANEL)]), "left"))
    out.append(k.open_shape(x, y + 6, w - 6, h - 12, 20, "none", "left", sw=2, stroke="#ffffff",
                            stroke_opacity=0.18))
    # A faint trophy and stars, so an empty board still looks meant.
    # (a flat tint rather than a faded group: cheaper to rasterise, same look on the board's gradient)
    tint = "#625494"
    out.append(k.icon_trophy(216, 292, 150, fill=tint, outline=tint, shine=False))
    for x, y, s in ((110, 230, 34), (330, 360, 28), (340, 210, 20), (90, 400, 22)):
        out.append(k.icon_star(x, y, s, fill="#ffffff", sw=0, fill_opacity=0.1))
    return "".join(out)


def scenery(doc, sun=(630, 215), clouds=True):
    """Sky, sunburst, clouds, hills with the office towers and trees, and the grass strip: the hub's world.

    A picture that covers most of it with a panel leaves out the sunburst (sun=None) and the clouds.
    """
    out = [k.rrect(0, 0, 800, 480, 0, doc.linear([(0, k.SKY_TOP), (0.75, k.SKY_LOW)]), sw=0)]
    if sun:
        out.append(sunburst(*sun))
    if clouds:
        out.append(cloud(470, 118, 22) + cloud(424, 38, 16) + cloud(250, 150, 24) + cloud(766, 128, 20))
    far = [(0, 262), (90, 232), (210, 262), (330, 226), (470, 250), (560, 285), (650, 235), (740, 270),
           (800, 250)]
    out.append(hill(far, pal.FOREST_HILL_FAR, rim="#4f9a55"))
    out.append(tree(470, 268, 42) + tree(505, 276, 32) + tree(618, 256, 38))
    out.append(office_tower(752, 262, 40, 96))
    out.append(office_tower(700, 270, 30, 58))
    out.append(office_tower(150, 250, 36, 70))
    near = [(0, 352), (120, 330), (260, 372), (380, 392), (470, 348), (590, 372), (700, 338), (800, 356)]
    out.append(hill(near, pal.FOREST_HILL_NEAR))
    out.append(tree(60, 342, 64) + tree(300, 372, 56) + tree(778, 366, 56))
    out.append(k.path("M0 440H800V480H0Z", pal.FOREST_EARTH, sw=0))
    out.append(hill([(0, 432), (200, 436), (380, 432), (560, 426), (700, 434), (800, 430)], pal.FOREST_GRASS,
                    bottom=448))
    return "".join(out)


def background(doc):
    out = [scenery(doc)]
    out.append(podium(doc, *HERO_PODIUM, "HERO"))
    out.append(podium(doc, *PET_PODIUM, "PET"))
    out.append(board(doc))
    out.append(logo(doc))
    out.append(wallet_plaque(doc))
    return "".join(out)


def tab(doc, caption, icon, selected):
    w, h = TAB_WIDTH, TAB_HEIGHT
    top = 2 if selected else 8
    if selected:
        face = doc.linear([(0, "#fff3a8"), (0.5, pal.UI_ACCENT), (1, "#ffb52e")])
        out = [k.open_shape(2, top, w - 4, h - top, 18, face, "bottom")]
        out.append(k.rrect(10, top + 5, w - 20, 12, 6, "#ffffff", sw=0, fill_opacity=0.45))
        out.append(k.content_row(w / 2, top + (h - top) / 2 + 1, caption, 19, icon, 30, w - 24))
    else:
        face = doc.linear([(0, "#7a68c2"), (1, "#4d3f86")])
        out = [k.open_shape(2, top, w - 4, h - top, 18, face, "bottom")]
        out.append(k.rrect(10, top + 5, w - 20, 8, 4, "#ffffff", sw=0, fill_opacity=0.14))
        out.append(k.content_row(w / 2, top + (h - top) / 2 + 1, caption, 17, icon, 26, w - 30,
                                 caption_colour="#d9d0ff"))
    return "".join(out)


def score_row(doc):
    w, h = ROW_WIDTH, SCORE_ROW_HEIGHT
    lip = 6
    out = [k.open_shape(0, 2 + lip, w - 2, h - 4 - lip, 20, k.LILAC_DEEP, "left")]
    out.append(k.open_shape(0, 2, w - 2, h - 4 - lip, 20, doc.linear([(0, "#ffffff"), (1, k.LILAC)]), "left"))
    out.append(k.circle(38, 30, 24, doc.linear([(0, k.LILAC_SHADE), (1, "#e4dbff")]), sw=2.5))
    out.append(k.path("M270 12V48", "none", stroke=k.LILAC_SHADE, sw=2))
    out.append(k.rrect(280, 16, 130, 30, 15, k.LILAC_SHADE, sw=0, fill_opacity=0.45))
    return "".join(out)


def ranking_row(doc):
    w, h = ROW_WIDTH, RANKING_ROW_HEIGHT
    lip = 6
    out = [k.open_shape(0, 2 + lip, w - 2, h - 4 - lip, 14, k.LILAC_DEEP, "left")]
    out.append(k.open_shape(0, 2, w - 2, h - 4 - lip, 14, doc.linear([(0, "#ffffff"), (1, k.LILAC)]), "left"))
    out.append(k.rrect(6, 5, 50, 22, 11, doc.linear([(0, "#fff0a0"), (1, pal.UI_ACCENT)]), sw=2))
    out.append(k.circle(78, 16, 13, doc.linear([(0, k.LILAC_SHADE), (1, "#e4dbff")]), sw=2))
    out.append(k.path("M300 8V26", "none", stroke=k.LILAC_SHADE, sw=2))
    return "".join(out)


def build():
    doc = k.Doc("MEDIA_SelectCharScreen")
    doc.frame(800, 480, background(doc))
    doc.frame(SETTINGS_BUTTON, SETTINGS_BUTTON,
              k.round_button(doc, SETTINGS_BUTTON, "blue", lambda cx, cy, s: k.icon_gear(cx, cy, s), icon_size=34))
    doc.frame(*RUN_BUTTON, k.candy_button(doc, *RUN_BUTTON, "green", "RUN!", size=38, icon=k.icon_play,
                                          icon_size=40, lip=8, radius=26))
    trophy = lambda cx, cy, s: k.icon_trophy(cx, cy, s)  # noqa: E731
    trophy_dim = lambda cx, cy, s: k.icon_trophy(cx, cy, s, fill=MUTED_GOLD, shine=False)  # noqa: E731
    podium_icon = lambda cx, cy, s: k.icon_podium(cx, cy, s)  # noqa: E731
    podium_dim = lambda cx, cy, s: k.icon_podium(cx, cy, s, fill=MUTED_GOLD)  # noqa: E731
    doc.frame(TAB_WIDTH, TAB_HEIGHT, tab(doc, "BEST SCORES", trophy, True))
    doc.frame(TAB_WIDTH, TAB_HEIGHT, tab(doc, "BEST SCORES", trophy_dim, False))
    doc.frame(TAB_WIDTH, TAB_HEIGHT, tab(doc, "RANKING", podium_icon, True))
    doc.frame(TAB_WIDTH, TAB_HEIGHT, tab(doc, "RANKING", podium_dim, False))
    doc.frame(ROW_WIDTH, SCORE_ROW_HEIGHT, score_row(doc))
    doc.frame(ROW_WIDTH, RANKING_ROW_HEIGHT, ranking_row(doc))
    return doc
