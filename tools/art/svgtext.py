"""Text as SVG path outlines in Comfortaa Bold (import it: `from svgtext import text_path`; no CLI).

The art never carries <text>: captions and labels are baked into outlines here, so the game does not depend
on fonts installed on the player's machine. Coordinates come out already placed and scaled (no transform),
so stroke widths set by the caller stay in design units.

    d, width = text_path("PLAY", 24, x=10, y=40)        # y is the baseline
    d, width = text_path("PLAY", 24, x=60, y=40, anchor="middle")
"""

from functools import lru_cache

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

from svgkit import num as _num

FONT_FILE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"


class _PlacedPathPen(BasePen):
    """Writes glyph outlines as absolute SVG path commands, scaled and flipped into the design canvas."""

    def __init__(self, glyph_set, scale, origin_x, baseline_y):
        super().__init__(glyph_set)
        self.scale = scale
        self.origin_x = origin_x
        self.baseline_y = baseline_y
        self.parts = []

    def _pt(self, pt):
        return f"{_num(self.origin_x + pt[0] * self.scale)} {_num(self.baseline_y - pt[1] * self.scale)}"

    def _moveTo(self, pt):
        self.parts.append("M" + self._pt(pt))

    def _lineTo(self, pt):
        self.parts.append("L" + self._pt(pt))

    def _qCurveToOne(self, pt1, pt2):
        self.parts.append("Q" + self._pt(pt1) + " " + self._pt(pt2))

    def _curveToOne(self, pt1, pt2, pt3):
        self.parts.append("C" + self._pt(pt1) + " " + self._pt(pt2) + " " + self._pt(pt3))

    def _closePath(self):
        self.parts.append("Z")

    def _endPath(self):
        pass


class Face:
    """One loaded font with its character map, advances and pair kerning."""

    def __init__(self, path=FONT_FILE):
        self.font = TTFont(path)
        self.units_per_em = self.font["head"].unitsPerEm
        self.cmap = self.font.getBestCmap()
        self.glyph_set = self.font.getGlyphSet()
        self.hmtx = self.font["hmtx"]
        self.cap_height = self.font["OS/2"].sCapHeight / self.units_per_em
        self.x_height = self.font["OS/2"].sxHeight / self.units_per_em
        self.ascent = self.font["hhea"].ascent / self.units_per_em
        self.descent = -self.font["hhea"].descent / self.units_per_em
        self._pair_kerning = {}
        self._class_kerning = []
        self._read_kerning()

    def _read_kerning(self):
        if "GPOS" not in self.font:
            return
        table = self.font["GPOS"].table
        kern_lookups = set()
        for record in table.FeatureList.FeatureRecord:
            if record.FeatureTag == "kern":
                kern_lookups.update(record.Feature.LookupListIndex)
        for index in sorted(kern_lookups):
            lookup = table.LookupList.Lookup[index]
            for sub in lookup.SubTable:
                if lookup.LookupType == 9:
                    sub = sub.ExtSubTable
                if getattr(sub, "LookupType", 2) != 2:
                    continue
                firsts = sub.Coverage.glyphs
                if sub.Format == 1:
                    for first, pair_set in zip(firsts, sub.PairSet):
                        for pair in pair_set.PairValueRecord:
                            value = getattr(pair.Value1, "XAdvance", 0) if pair.Value1 else 0
                            if value:
                                self._pair_kerning.setdefault((first, pair.SecondGlyph), value)
                elif sub.Format == 2:
                    self._class_kerning.append((set(firsts), sub))

    def glyph_name(self, char):
        return self.cmap.get(ord(char)) or self.cmap.get(ord("?"))

    def advance(self, glyph):
        return self.hmtx[glyph][0]

    @lru_cache(maxsize=None)
    def kerning(self, left, right):
        if (left, right) in self._pair_kerning:
            return self._pair_kerning[(left, right)]
        for coverage, sub in self._class_kerning:
            if left not in coverage:
                continue
            class1 = sub.ClassDef1.classDefs.get(left, 0)
            class2 = sub.ClassDef2.classDefs.get(right, 0)
            record = sub.Class1Record[class1].Class2Record[class2]
            value = getattr(record.Value1, "XAdvance", 0) if record.Value1 else 0
            if value:
                return value
        return 0


@lru_cache(maxsize=None)
def face():
    return Face()


def _layout(text, size, letter_spacing):
    """Pen positions (in design units, from the start) of every glyph, and the advance width of the run."""
    f = face()
    scale = size / f.units_per_em
    placed = []
    pen_x = 0.0
    previous = None
    for char in text:
        glyph = f.glyph_name(char)
        if previous is not None:
            pen_x += f.kerning(previous, glyph) * scale + letter_spacing
        placed.append((glyph, pen_x))
        pen_x += f.advance(glyph) * scale
        previous = glyph
    return placed, pen_x, scale


def measure(text, size, letter_spacing=0.0):
    """Advance width of the text at that size, in design units."""
    return _layout(text, size, letter_spacing)[1]


def fit_size(text, size, max_width, letter_spacing=0.0):
    """The given size, shrunk just enough for the text to fit into max_width."""
    width = measure(text, size, letter_spacing)
    return size if width <= max_width else size * max_width / width


def cap_height(size):
    return face().cap_height * size


def baseline_for_middle(middle_y, size):
    """Baseline that centres capital letters on middle_y (captions are set in capitals or start with one)."""
    return middle_y + cap_height(size) / 2


def text_path(text, size, x=0.0, y=0.0, anchor="start", letter_spacing=0.0):
    """SVG path data of the text with its baseline at y, and its advance width.

    anchor: "start" puts the text's left edge at x, "middle" centres it on x, "end" ends it at x.
    """
    placed, width, scale = _layout(text, size, letter_spacing)
    start_x = {"start": x, "middle": x - width / 2, "end": x - width}[anchor]
    f = face()
    parts = []
    for glyph, offset in placed:
        pen = _PlacedPathPen(f.glyph_set, scale, start_x + offset, y)
        f.glyph_set[glyph].draw(pen)
        parts.extend(pen.parts)
    return "".join(parts), width
