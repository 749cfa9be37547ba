#!/usr/bin/env python3
"""Draws the desktop icon from the game's own art: Quib's face (frame 1 of MEDIA_MiniFace) on a
rounded tile. Writes assets/icons/quib-tavlin.svg and, through rsvg-convert (librsvg2-bin), the
256 x 256 assets/icons/quib-tavlin.png beside it.

Rerun after the face changes: python3 tools/icon/make-icon.py
"""
import pathlib
import subprocess
import xml.etree.ElementTree as ET

ROOT = pathlib.Path(__file__).resolve().parents[2]
FACE_SHEET = ROOT / "assets" / "art" / "MEDIA_MiniFace.svg"
OUT_DIR = ROOT / "assets" / "icons"
NAME = "quib-tavlin"
SVG_NS = "http://www.w3.org/2000/svg"
TILE = 48          # icon units; the face frame is drawn on a 40 x 40 cell
CORNER = 10
PNG_SIZE = 256
TILE_TOP = "#5b4b8a"
TILE_BOTTOM = "#2a2140"
GLOW = "#ffe36b"


def face_parts():
    ET.register_namespace("", SVG_NS)
    sheet = ET.parse(FACE_SHEET).getroot()
    defs = sheet.find(f"{{{SVG_NS}}}defs")
    frame = next(g for g in sheet.iter(f"{{{SVG_NS}}}g") if g.get("id") == "frame-1")
    width, height = float(frame.get("data-width")), float(frame.get("data-height"))
    return defs, frame, width, height


def icon_svg():
    defs, frame, width, height = face_parts()
    scale = (TILE - 6) / max(width, height)
    offset_x = (TILE - width * scale) / 2
    offset_y = (TILE - height * scale) / 2 + 1
    frame.set("id", "face")
    for key in ("data-width", "data-height"):
        frame.attrib.pop(key, None)
    inner = ET.tostring(defs, encoding="unicode") if defs is not None else ""
    face = ET.tostring(frame, encoding="unicode")
    return f"""<svg xmlns="{SVG_NS}" width="{PNG_SIZE}" height="{PNG_SIZE}" viewBox="0 0 {TILE} {TILE}">
<defs><linearGradient id="icon-tile" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{TILE_TOP}"/><stop offset="1" stop-color="{TILE_BOTTOM}"/></linearGradient>
<radialGradient id="icon-glow"><stop offset="0" stop-color="{GLOW}" stop-opacity="0.45"/><stop offset="1" stop-color="{GLOW}" stop-opacity="0"/></radialGradient></defs>
{inner}
<rect x="1" y="1" width="{TILE - 2}" height="{TILE - 2}" rx="{CORNER}" fill="url(#icon-tile)" stroke="#1a1430" stroke-width="1.5"/>
<circle cx="{TILE / 2}" cy="{TILE / 2 + 1}" r="{TILE * 0.42}" fill="url(#icon-glow)"/>
<g transform="translate({offset_x:.3f} {offset_y:.3f}) scale({scale:.4f})">{face}</g>
</svg>
""".replace(' xmlns:ns0="http://www.w3.org/2000/svg"', "").replace("ns0:", "")


def main():
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    svg = OUT_DIR / f"{NAME}.svg"
    svg.write_text(icon_svg())
    png = OUT_DIR / f"{NAME}.png"
    subprocess.run(["rsvg-convert", "-w", str(PNG_SIZE), "-h", str(PNG_SIZE), str(svg), "-o", str(png)], check=True)
    print("wrote", svg, "and", png)


if __name__ == "__main__":
    main()
