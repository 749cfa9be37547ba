"""Signal building blocks for the effect and music generators (mono float arrays at 44.1 kHz)."""

import numpy as np

SR = 44100
NYQUIST = SR / 2


def samples(seconds):
    return int(round(seconds * SR))


def time_axis(n):
    return np.arange(n) / SR


def as_curve(value, n):
    """A scalar or an array becomes an array of n values, so every parameter can glide."""
    arr = np.asarray(value, dtype=float)
    if arr.ndim == 0:
        return np.full(n, float(arr))
    return arr


def glide(points, n, shape="lin"):
    """Piecewise curve through (seconds, value) points; 'exp' glides evenly in pitch rather than in Hz."""
    t = time_axis(n)
    xs = [p[0] for p in points]
    ys = np.array([p[1] for p in points], dtype=float)
    if shape == "exp":
        return np.exp(np.interp(t, xs, np.log(ys)))
    return np.interp(t, xs, ys)


def phase_of(freq, n, start=0.0):
    f = as_curve(freq, n)
    ph = 2 * np.pi * np.cumsum(f) / SR
    return ph - ph[0] + start if n else ph


def sine(freq, n, start=0.0):
    return np.sin(phase_of(freq, n, start))


def _harmonic_gain(k, freq):
    # Fade partials out just below Nyquist instead of cutting them, so glides never alias or tick.
    return np.clip((0.92 * NYQUIST - k * freq) / (0.08 * NYQUIST), 0.0, 1.0)


def additive(freq, n, weights, phase=None, partial_env=None):
    """Sum of harmonics k*freq with the given weights; partial_env(k) may return a per-sample gain."""
    f = as_curve(freq, n)
    ph = phase_of(f, n) if phase is None else phase
    out = np.zeros(n)
    for k, w in enumerate(weights, start=1):
        if w == 0:
            continue
        g = _harmonic_gain(k, f)
        if not g.any():
            break
        term = w * g * np.sin(k * ph)
        if partial_env is not None:
            term *= partial_env(k)
        out += term
    return out


def saw_weights(count):
    return [1.0 / k for k in range(1, count + 1)]


def square_weights(count):
    return [(1.0 / k if k % 2 else 0.0) for k in range(1, count + 1)]


def triangle_weights(count):
    return [((-1) ** ((k - 1) // 2) / (k * k) if k % 2 else 0.0) for k in range(1, count + 1)]


def pulse_weights(count, duty):
    return [np.sin(np.pi * k * duty) / k for k in range(1, count + 1)]


def partials_for(freq_max, limit=60):
    return max(1, min(limit, int(0.92 * NYQUIST / max(freq_max, 1.0))))


def saw(freq, n, bright=1.0):
    fmax = float(np.max(as_curve(freq, n)))
    return additive(freq, n, saw_weights(max(1, int(partials_for(fmax) * bright))))


def square(freq, n, bright=1.0):
    fmax = float(np.max(as_curve(freq, n)))
    return additive(freq, n, square_weights(max(1, int(partials_for(fmax) * bright))))


def triangle(freq, n):
    fmax = float(np.max(as_curve(freq, n)))
    return additive(freq, n, triangle_weights(partials_for(fmax, 25)))


def pulse(freq, n, duty, bright=1.0):
    fmax = float(np.max(as_curve(freq, n)))
    return additive(freq, n, pulse_weights(max(1, int(partials_for(fmax) * bright)), duty))


def fm(carrier, ratio, index, n, feedback_free=True):
    """Two-operator FM: the index may be a curve so the timbre can darken as the note dies."""
    fc = as_curve(carrier, n)
    mod = np.sin(phase_of(fc * ratio, n))
    return np.sin(phase_of(fc, n) + as_curve(index, n) * mod)


# ---- envelopes -------------------------------------------------------------------------------

def env(points, n):
    """Linear envelope through (seconds, level) points; silent after the last point."""
    t = time_axis(n)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return np.interp(t, xs, ys, left=ys[0], right=0.0)


def decay(n, tau, attack=0.002):
    t = time_axis(n)
    a = np.clip(t / attack, 0.0, 1.0) if attack > 0 else 1.0
    return a * np.exp(-t / tau)


def adsr(n, attack, dec, sustain, release, held):
    """held: seconds until the release starts (the note's length)."""
    t = time_axis(n)
    out = np.where(t < attack, t / max(attack, 1e-6),
                   sustain + (1 - sustain) * np.exp(-(t - attack) / max(dec, 1e-6)))
    level_at_release = np.interp(held, t, out) if n else 0.0
    rel = level_at_release * np.exp(-(t - held) / max(release, 1e-6))
    out = np.where(t < held, out, rel)
    return out


def fade_edges(x, fade_in=0.002, fade_out=0.01):
    x = x.copy()
    a = min(samples(fade_in), len(x))
    b = min(samples(fade_out), len(x))
    if a:
        x[:a] *= np.linspace(0, 1, a, endpoint=False)
    if b:
        x[-b:] *= np.linspace(1, 0, b)
    return x


# ---- noise and filters -----------------------------------------------------------------------

def noise(rng, n):
    return rng.standard_normal(n)


def _band_gain(freqs, kind, lo, hi, order):
    f = np.maximum(freqs, 1e-3)
    g = np.ones_like(f)
    if kind in ("low", "band"):
        g *= 1.0 / np.sqrt(1.0 + (f / hi) ** (2 * order))
    if kind in ("high", "band"):
        g *= 1.0 / np.sqrt(1.0 + (lo / f) ** (2 * order))
    return g


def fft_filter(x, kind, lo=20.0, hi=20000.0, order=2, circular=False):
    """Static zero-phase filter in the frequency domain; circular keeps a loop's ends joined."""
    n = len(x)
    size = n if circular else 1 << int(np.ceil(np.log2(n + samples(0.05))))
    bins = np.fft.rfft(x, size)
    bins *= _band_gain(np.fft.rfftfreq(size, 1 / SR), kind, lo, hi, order)
    return np.fft.irfft(bins, size)[:n]


def resonator_bank(x, bands, circular=False):
    """Sum of band-passes (centre, width, gain): formant-like colouring of a source."""
    n = len(x)
    size = n if circular else 1 << int(np.ceil(np.log2(n + samples(0.05))))
    bins = np.fft.rfft(x, size)
    f = np.fft.rfftfreq(size, 1 / SR)
    g = np.zeros_like(f)
    for centre, width, gain in bands:
        g += gain / (1.0 + ((f - centre) / (width / 2)) ** 2)
    return np.fft.irfft(bins * g, size)[:n]


def svf(x, cutoff, q=0.7, mode="low"):
    """State-variable filter with a cutoff curve: used for sweeps the static filters cannot do."""
    n = len(x)
    fc = np.clip(as_curve(cutoff, n), 20.0, 0.45 * SR)
    g = np.tan(np.pi * fc / SR)
    k = 1.0 / q
    a1 = 1.0 / (1.0 + g * (g + k))
    out = np.empty(n)
    ic1 = ic2 = 0.0
    xs = x.tolist()
    gs = g.tolist()
    a1s = a1.tolist()
    pick = {"low": 0, "band": 1, "high": 2}[mode]
    for i in range(n):
        gi = gs[i]
        v3 = xs[i] - ic2
        v1 = a1s[i] * ic1 + gi * a1s[i] * v3
        v2 = ic2 + gi * v1
        ic1 = 2 * v1 - ic1
        ic2 = 2 * v2 - ic2
        if pick == 0:
            out[i] = v2
        elif pick == 1:
            out[i] = v1
        else:
            out[i] = xs[i] - k * v1 - v2
    return out


def bitcrush(x, hold, bits):
    """Sample-and-hold plus coarse quantising: the lo-fi grit of a cheap circuit."""
    idx = (np.arange(len(x)) // hold) * hold
    held = x[idx]
    steps = 2 ** (bits - 1)
    return np.round(held * steps) / steps


def soft_clip(x, drive=1.0):
    return np.tanh(drive * x) / np.tanh(drive)


def reverb_ir(rng, seconds, tail, bright=6000.0):
    n = samples(seconds)
    t = time_axis(n)
    ir = noise(rng, n) * np.exp(-t / tail)
    ir = fft_filter(ir, "low", hi=bright, order=1)
    ir[0] = 0.0
    return ir / np.sqrt(np.sum(ir ** 2))


def convolve(x, ir):
    size = 1 << int(np.ceil(np.log2(len(x) + len(ir))))
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:len(x) + len(ir) - 1]


def convolve_circular(x, ir):
    n = len(x)
    h = np.zeros(n)
    h[:len(ir)] = ir[:n]
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)


def peak_normalise(x, dbfs):
    peak = np.max(np.abs(x))
    return x * (10 ** (dbfs / 20) / peak) if peak > 0 else x


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


_NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_number(name):
    """'C4' is 60; sharps with '#', flats with 'b'."""
    base = _NOTE_INDEX[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        base += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return base + 12 * (int(rest) + 1)


def hz(name):
    return midi_hz(note_number(name))
