"""Menu and popup art generator. Rerun from the repo root: `/usr/bin/python3 tools/art/menus.py`.

Writes into assets/art/: MEDIA_SelectCharScreen, MEDIA_ConfigPopup, MEDIA_SelectCharPop, MEDIA_UpgradePopup,
MEDIA_DESKTOP_START, MEDIA_RankingPopup, MEDIA_PopupBg, MEDIA_BtnPlayAgain, MEDIA_NewBest.
  --check          only verify the files already written (frame counts, sizes, forbidden elements)
  --preview DIR    also render every frame to DIR/<symbol>-<entry>.png and a contact sheet DIR/menus.png
"""

import argparse
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import menu_hub  # noqa: E402
import menu_popups  # noqa: E402
import menu_run  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART_DIR = os.path.join(REPO, "assets", "art")
MAX_FILE_BYTES = 400 * 1024

# Symbol -> (builder, frames the game relies on at least).
SYMBOLS = {
    "MEDIA_SelectCharScreen": (menu_hub.build, 9),
    "MEDIA_ConfigPopup": (menu_popups.build_config, 5),
    "MEDIA_SelectCharPop": (menu_popups.build_picker, 10),
    "MEDIA_UpgradePopup": (menu_popups.build_upgrade, 6),
    "MEDIA_RankingPopup": (menu_popups.build_ranking, 5),
    "MEDIA_DESKTOP_START": (menu_run.build_start_notice, 5),
    "MEDIA_PopupBg": (menu_run.build_game_over, 3),
    "MEDIA_BtnPlayAgain": (menu_run.build_play_again, 2),
    "MEDIA_NewBest": (menu_run.build_new_best, 1),
}

SVG_NS = "{http://www.w3.org/2000/svg}"
FORBIDDEN = ("text", "image", "script", "filter", "style", "foreignObject")


def check_file(path, min_frames):
    """Problems of one written art file, as readable lines (empty when it keeps the art contract)."""
    problems = []
    size = os.path.getsize(path)
    if size > MAX_FILE_BYTES:
        problems.append(f"{size} bytes, over {MAX_FILE_BYTES}")
    root = ET.parse(path).getroot()
    if root.tag != SVG_NS + "svg":
        return problems + ["root is not <svg>"]
    width, height = float(root.get("width")), float(root.get("height"))
    if root.get("viewBox") != f"0 0 {root.get('width')} {root.get('height')}":
        problems.append("viewBox does not match width and height")
    frames = [child for child in root if child.tag == SVG_NS + "g"]
    ids = [f.get("id") for f in frames]
    if ids != [f"frame-{n}" for n in range(1, len(frames) + 1)]:
        problems.append(f"frame ids are not frame-1..frame-{len(frames)} in order: {ids}")
    if len(frames) < min_frames:
        problems.append(f"{len(frames)} frames, the game needs {min_frames}")
    for f in frames:
        try:
            fw, fh = float(f.get("data-width")), float(f.get("data-height"))
        except (TypeError, ValueError):
            problems.append(f"{f.get('id')} lacks data-width/data-height")
            continue
        if fw <= 0 or fh <= 0 or fw > width or fh > height:
            problems.append(f"{f.get('id')} size {fw} x {fh} does not fit the document {width} x {height}")
    for element in root.iter():
        local = element.tag.replace(SVG_NS, "")
        if local in FORBIDDEN:
            problems.append(f"forbidden <{local}>")
        for key, value in element.attrib.items():
            if key.endswith("href") and not value.startswith("#"):
                problems.append(f"external reference {value}")
            if key == "filter":
                problems.append("filter attribute")
    return problems


def frame_sizes(path):
    root = ET.parse(path).getroot()
    return [(f.get("data-width"), f.get("data-height")) for f in root if f.tag == SVG_NS + "g"]


def render_frames(path, out_dir):
    """Each frame on its own, clipped to its box as the game's rasteriser does; returns the PNG paths."""
    ET.register_namespace("", SVG_NS[1:-1])
    root = ET.parse(path).getroot()
    defs = [child for child in root if child.tag == SVG_NS + "defs"]
    symbol = os.path.splitext(os.path.basename(path))[0]
    outputs = []
    for entry, frame in enumerate(child for child in root if child.tag == SVG_NS + "g"):
        w, h = frame.get("data-width"), frame.get("data-height")
        single = ET.Element(SVG_NS + "svg", {"width": w, "height": h, "viewBox": f"0 0 {w} {h}"})
        single.extend(defs + [frame])
        tmp = os.path.join(out_dir, f"{symbol}-{entry}.svg")
        ET.ElementTree(single).write(tmp, encoding="unicode")
        png = tmp[:-4] + ".png"
        subprocess.run(["rsvg-convert", "-o", png, tmp], check=True)
        os.remove(tmp)
        outputs.append(png)
    return outputs


def contact_sheet(pngs_by_symbol, out_path):
    from PIL import Image, ImageDraw

    tiles = []
    for symbol, pngs in pngs_by_symbol.items():
        for entry, png in enumerate(pngs):
            tiles.append((f"{symbol} {entry}", Image.open(png).convert("RGBA")))
    pad, sheet_w = 14, 1660
    x = y = pad
    row_h = 0
    placed = []
    for label, image in tiles:
        w, h = image.size
        if x + w > sheet_w - pad:
            x, y = pad, y + row_h + 24 + pad
            row_h = 0
        placed.append((label, image, x, y))
        x += max(w, 120) + pad
        row_h = max(row_h, h)
    sheet = Image.new("RGBA", (sheet_w, y + row_h + 24 + pad), (120, 120, 130, 255))
    draw = ImageDraw.Draw(sheet)
    for label, image, px, py in placed:
        checker = Image.new("RGBA", image.size, (200, 200, 210, 255))
        sheet.alpha_composite(checker, (px, py + 18))
        sheet.alpha_composite(image, (px, py + 18))
        draw.text((px, py + 2), f"{label}  {image.size[0]}x{image.size[1]}", fill=(255, 255, 255, 255))
    sheet.save(out_path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--preview", metavar="DIR")
    args = parser.parse_args()
    os.makedirs(ART_DIR, exist_ok=True)
    failed = False
    rendered = {}
    for symbol, (builder, min_frames) in SYMBOLS.items():
        path = os.path.join(ART_DIR, f"{symbol}.svg")
        if not args.check:
            builder().write(ART_DIR)
        problems = check_file(path, min_frames)
        sizes = ", ".join(f"{w}x{h}" for w, h in frame_sizes(path))
        print(f"{symbol}: {len(frame_sizes(path))} frames [{sizes}] {os.path.getsize(path) // 1024} KB")
        for problem in problems:
            print(f"  PROBLEM: {problem}")
        failed |= bool(problems)
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            rendered[symbol] = render_frames(path, args.preview)
    if args.preview:
        contact_sheet(rendered, os.path.join(args.preview, "menus.png"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
