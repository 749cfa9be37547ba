"""Stage, item and HUD art. Rerun from the repo root: /usr/bin/python3 tools/art/stages.py [--check]

Writes assets/art/<SYMBOL>.svg for the office and forest stages, the collectibles, the run's heads-up display
and the start image. --check only verifies the files already written (frame counts, sizes, contract rules).
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import stage_forest  # noqa: E402
import stage_hud  # noqa: E402
import stage_items  # noqa: E402
import stage_office  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT_DIR = os.path.join(ROOT, "assets", "art")

# Frames the game relies on per symbol; the files hold exactly these.
FRAME_COUNTS = {
    "MEDIA_OfficeData": 20,
    "MEDIA_Stage_Hobbit": 31,
    "MEDIA_ItemPoint1": 14,
    "MEDIA_ItemPoint2": 14,
    "MEDIA_ItemPoint3": 14,
    "MEDIA_ItemNP": 9,
    "MEDIA_ItemHealth": 14,
    "MEDIA_BtnJump": 2,
    "MEDIA_BtnSlide": 2,
    "MEDIA_QuibPower": 8,
    "MEDIA_HpBar": 4,
    "MEDIA_UI_DATA": 1,
    "MEDIA_BgStart": 1,
    "MEDIA_RunEffects": 6,
}

BUILDERS = [stage_office.build, stage_forest.build, stage_items.build, stage_hud.build]


def build_all():
    os.makedirs(OUT_DIR, exist_ok=True)
    written = []
    for make in BUILDERS:
        result = make()
        for doc in result if isinstance(result, list) else [result]:
            written.append(doc.write(OUT_DIR))
    return written


FORBIDDEN = ("<text", "<image", "<script", "<filter", "<style", "@import", "<foreignObject")


def check():
    problems = []
    for symbol, count in FRAME_COUNTS.items():
        path = os.path.join(OUT_DIR, f"{symbol}.svg")
        if not os.path.exists(path):
            problems.append(f"{symbol}: missing {path}")
            continue
        text = open(path, encoding="utf-8").read()
        head = re.match(r'<svg xmlns="http://www.w3.org/2000/svg"[^>]* width="([\d.]+)" height="([\d.]+)" '
                        r'viewBox="0 0 ([\d.]+) ([\d.]+)"', text)
        if not head:
            problems.append(f"{symbol}: root element lacks width/height/viewBox")
            continue
        doc_w, doc_h = float(head.group(1)), float(head.group(2))
        frames = re.findall(r'<g id="frame-(\d+)"( data-width="([\d.]+)" data-height="([\d.]+)")?', text)
        numbers = [int(f[0]) for f in frames]
        if numbers != list(range(1, count + 1)):
            problems.append(f"{symbol}: frames {numbers}, expected 1..{count}")
        for f in frames:
            if not f[1]:
                problems.append(f"{symbol}: frame-{f[0]} has no data-width/data-height")
            elif float(f[2]) > doc_w or float(f[3]) > doc_h:
                problems.append(f"{symbol}: frame-{f[0]} is larger than the document")
        for bad in FORBIDDEN:
            if bad in text:
                problems.append(f"{symbol}: contains {bad}")
        # a group opacity paints through an offscreen layer as large as the document: far too slow on the
        # full-screen documents, so the drawings there keep their translucency on single shapes
        if doc_w * doc_h > 200 * 200 and re.search(r'<(g|use)\b[^>]*\sopacity=', text):
            problems.append(f"{symbol}: group opacity in a large document")
        if re.search(r'href="(?!#)', text):
            problems.append(f"{symbol}: external reference")
        if len(text.encode()) > 400_000:
            problems.append(f"{symbol}: {len(text.encode())} bytes, over 400 KB")
    return problems


def main(argv):
    if "--check" not in argv:
        for path in build_all():
            print("wrote", os.path.relpath(path, ROOT))
    problems = check()
    for p in problems:
        print("problem:", p)
    if not problems:
        print(f"checked {len(FRAME_COUNTS)} symbols: ok")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
