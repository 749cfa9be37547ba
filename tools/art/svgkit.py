"""Small SVG writing helpers shared by every art generator (imported, no CLI)."""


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
