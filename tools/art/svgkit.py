"""Small SVG writing helpers shared by every art generator (imported, no CLI)."""

import os


def num(value):
    """A coordinate with at most two decimals and no trailing zeros."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def attrs(**kw):
    """SVG attributes from keyword arguments (a trailing or inner underscore becomes a dash, None is skipped)."""
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        key = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = num(value)
        out.append(f'{key}="{value}"')
    return " ".join(out)


def gradient_stops(stops):
    """The <stop> elements of a gradient; stops are (offset, colour[, opacity])."""
    out = []
    for s in stops:
        opacity = f' stop-opacity="{num(s[2])}"' if len(s) > 2 else ""
        out.append(f'<stop offset="{num(s[0])}" stop-color="{s[1]}"{opacity}/>')
    return "".join(out)


class SymbolDoc:
    """One art symbol: its shared definitions and its frames in order (frame-1 is texture entry 0).

    id_prefix names the generated definitions (g0, g1, ... or d0, d1, ...); xlink declares the xlink
    namespace on the root for files whose frames use xlink:href."""

    def __init__(self, symbol, id_prefix="d", xlink=False):
        self.symbol = symbol
        self.defs = []
        self.frames = []
        self._keys = {}
        self._id_prefix = id_prefix
        self._xlink = xlink

    def _def(self, key, make):
        """The id of the definition for key, made by make(id) the first time it is asked for."""
        if key not in self._keys:
            ident = f"{self._id_prefix}{len(self._keys)}"
            self._keys[key] = ident
            self.defs.append(make(ident))
        return self._keys[key]

    def linear(self, stops, x1=0, y1=0, x2=0, y2=1, user=None):
        """A linear gradient over the shape's bounding box, or in user space with user=(x1, y1, x2, y2)."""
        key = ("lin", tuple(stops), x1, y1, x2, y2, user)

        def make(ident):
            if user:
                head = (f'<linearGradient id="{ident}" gradientUnits="userSpaceOnUse" '
                        f'x1="{num(user[0])}" y1="{num(user[1])}" x2="{num(user[2])}" y2="{num(user[3])}">')
            else:
                head = (f'<linearGradient id="{ident}" x1="{num(x1)}" y1="{num(y1)}" '
                        f'x2="{num(x2)}" y2="{num(y2)}">')
            return head + gradient_stops(stops) + "</linearGradient>"
        return f"url(#{self._def(key, make)})"

    def radial(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None):
        key = ("rad", tuple(stops), cx, cy, r, fx, fy)

        def make(ident):
            focus = "" if fx is None else f' fx="{num(fx)}" fy="{num(fy)}"'
            return (f'<radialGradient id="{ident}" cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"{focus}>'
                    + gradient_stops(stops) + "</radialGradient>")
        return f"url(#{self._def(key, make)})"

    def add_def(self, text):
        self.defs.append(text)

    def frame(self, width, height, body):
        self.frames.append((width, height, body))

    def svg(self):
        width = max(f[0] for f in self.frames)
        height = max(f[1] for f in self.frames)
        xlink = ' xmlns:xlink="http://www.w3.org/1999/xlink"' if self._xlink else ""
        out = [f'<svg xmlns="http://www.w3.org/2000/svg"{xlink} '
               f'width="{num(width)}" height="{num(height)}" viewBox="0 0 {num(width)} {num(height)}">']
        if self.defs:
            out.append("<defs>" + "".join(self.defs) + "</defs>")
        for index, (w, h, body) in enumerate(self.frames, start=1):
            out.append(f'<g id="frame-{index}" data-width="{num(w)}" data-height="{num(h)}">{body}</g>')
        out.append("</svg>\n")
        return "\n".join(out)

    def write(self, folder):
        path = os.path.join(folder, f"{self.symbol}.svg")
        with open(path, "w", encoding="utf-8") as handle:
            handle.write(self.svg())
        return path
