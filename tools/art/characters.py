"""Hero, pet and hub-face art. Rerun from the repo root: /usr/bin/python3 tools/art/characters.py [--check] [--preview DIR]

Writes assets/art/MEDIA_QuibSheet.svg, MEDIA_VelmaSheet.svg, MEDIA_RoboSheet.svg, MEDIA_GimliSheet.svg,
MEDIA_PetLightSheet.svg, MEDIA_StandCharSheets.svg, MEDIA_MiniFace.svg, MEDIA_Charbutton.svg and
MEDIA_PetButton.svg. --check only verifies the written files (frame ids, counts and sizes, references);
--only NAME[,NAME] rebuilds just those symbols; --preview also renders a contact sheet PNG per file into DIR
for looking at the art (needs rsvg-convert).
"""

import importlib
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # the generator leaves nothing behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from char_pose import FRAME_H, FRAME_W  # noqa: E402
from char_svg import FRAME_STYLE  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ART = os.path.join(ROOT, "assets", "art")

HERO_FRAMES = 39

# symbol -> (frames the game relies on, size of every frame). The hero size holds the feet point
# (64, 125) and every bound rectangle of the hero; the pet's height lets its strike zone reach the
# ground line from any height of its bobbing.
EXPECTED = {
    "MEDIA_QuibSheet": (HERO_FRAMES, (FRAME_W, FRAME_H)),
    "MEDIA_VelmaSheet": (HERO_FRAMES, (FRAME_W, FRAME_H)),
    "MEDIA_RoboSheet": (HERO_FRAMES, (FRAME_W, FRAME_H)),
    "MEDIA_GimliSheet": (HERO_FRAMES, (FRAME_W, FRAME_H)),
    "MEDIA_PetLightSheet": (40, (130, 200)),
    "MEDIA_StandCharSheets": (14, (168, 164)),
    "MEDIA_MiniFace": (4, (40, 40)),
    "MEDIA_Charbutton": (4, (160, 180)),
    "MEDIA_PetButton": (1, (110, 170)),
}


def document(frames, defs=""):
    """frames: list of (width, height, markup). Frame k of the list becomes <g id="frame-(k+1)">."""
    w = max(f[0] for f in frames)
    h = max(f[1] for f in frames)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n']
    if defs:
        parts.append(f"<defs>{defs}</defs>\n")
    for i, (fw, fh, body) in enumerate(frames, start=1):
        parts.append(f'<g id="frame-{i}" data-width="{fw}" data-height="{fh}" {FRAME_STYLE}>{body}</g>\n')
    parts.append("</svg>\n")
    return "".join(parts)


HERO_MODULES = {"MEDIA_QuibSheet": "char_quib", "MEDIA_VelmaSheet": "char_velma",
                "MEDIA_RoboSheet": "char_robo", "MEDIA_GimliSheet": "char_gimli"}
HUB_BUILDERS = {"MEDIA_StandCharSheets": "stand_sheet", "MEDIA_MiniFace": "mini_faces",
                "MEDIA_Charbutton": "hero_buttons", "MEDIA_PetButton": "pet_button"}


def build(names=None):
    out = {}
    for name in names or EXPECTED:
        if name in HERO_MODULES:
            from char_hero import sheet_frames
            mod = importlib.import_module(HERO_MODULES[name])
            shared = {}
            frames = [(FRAME_W, FRAME_H, body) for body in sheet_frames(mod, shared)]
            out[name] = (frames, getattr(mod, "DEFS", "") + "".join(shared.values()))
        elif name == "MEDIA_PetLightSheet":
            mod = importlib.import_module("char_saber")
            out[name] = (mod.sheet(), mod.DEFS)
        elif name in HUB_BUILDERS:
            mod = importlib.import_module("char_hub")
            out[name] = (getattr(mod, HUB_BUILDERS[name])(), mod.defs())
    return out


FRAME_RE = re.compile(r'<g id="frame-(\d+)" data-width="([\d.]+)" data-height="([\d.]+)"')


def check():
    problems = []
    for name, (need, size) in EXPECTED.items():
        path = os.path.join(ART, name + ".svg")
        if not os.path.exists(path):
            problems.append(f"{name}: missing {path}")
            continue
        text = open(path, encoding="utf-8").read()
        found = [(int(m.group(1)), float(m.group(2)), float(m.group(3))) for m in FRAME_RE.finditer(text)]
        ids = [f[0] for f in found]
        if ids != list(range(1, len(ids) + 1)):
            problems.append(f"{name}: frame ids are not 1..N in order")
        if len(ids) < need:
            problems.append(f"{name}: {len(ids)} frames, needs {need}")
        if text.count('<g id="frame-') != len(ids):
            problems.append(f"{name}: a frame lacks data-width/data-height")
        wrong = [n for n, w, h in found if (w, h) != size]
        if wrong:
            problems.append(f"{name}: frames {wrong} are not {size[0]} x {size[1]}")
        known = set(re.findall(r'id="([^"]+)"', text))
        missing = sorted(set(re.findall(r'(?:href="#|url\(#)([^")]+)', text)) - known)
        if missing:
            problems.append(f"{name}: references to undefined ids {missing}")
        for bad in ("<text", "<image", "<script", "<filter", "href=\"http", "@import"):
            if bad in text:
                problems.append(f"{name}: contains {bad}")
        bytes_ = os.path.getsize(path)
        if bytes_ > 400 * 1024:
            problems.append(f"{name}: {bytes_} bytes, over 400 KB")
    return problems


def preview(name, frames, defs, outdir, scale=2, cols=8):
    """A contact sheet: every frame clipped to its own box, each box lighter than the page around it."""
    cell_w = max(f[0] for f in frames) + 8
    cell_h = max(f[1] for f in frames) + 8
    rows = (len(frames) + cols - 1) // cols
    W, H = cols * cell_w, rows * cell_h
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W * scale}" height="{H * scale}" '
             f'viewBox="0 0 {W} {H}"><defs>{defs}</defs><rect width="{W}" height="{H}" fill="#8fb7c9"/>']
    for i, (fw, fh, body) in enumerate(frames):
        x, y = (i % cols) * cell_w + 4, (i // cols) * cell_h + 4
        parts.append(f'<rect x="{x}" y="{y}" width="{fw}" height="{fh}" fill="#cfe6ee"/>')
        parts.append(f'<svg x="{x}" y="{y}" width="{fw}" height="{fh}" viewBox="0 0 {fw} {fh}">'
                     f'<g {FRAME_STYLE}>{body}</g></svg>')
    parts.append("</svg>")
    svg_path = os.path.join(outdir, name + ".preview.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write("".join(parts))
    subprocess.run(["rsvg-convert", "-o", os.path.join(outdir, name + ".png"), svg_path], check=True)


def main(argv):
    if "--check" in argv:
        problems = check()
        for p in problems:
            print(p)
        print("ok" if not problems else f"{len(problems)} problem(s)")
        return 1 if problems else 0
    only = None
    if "--only" in argv:
        only = argv[argv.index("--only") + 1].split(",")
    os.makedirs(ART, exist_ok=True)
    built = build(only)
    for name, (frames, defs) in built.items():
        with open(os.path.join(ART, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(document(frames, defs))
    if "--preview" in argv:
        outdir = argv[argv.index("--preview") + 1]
        os.makedirs(outdir, exist_ok=True)
        for name, (frames, defs) in built.items():
            preview(name, frames, defs, outdir)
    if only is None:
        problems = check()
        for p in problems:
            print(p)
        return 1 if problems else 0
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
