"""Instrument voices for the two music loops. Each returns one mono note, tail included."""

import numpy as np

from dsp import (adsr, additive, decay, env, fft_filter, fm, glide, noise, pulse, resonator_bank,
                 samples, saw_weights, sine, square, time_axis)


def _click_shape(n):
    # Rises over the first fifth so an onset is a tap, not a single-sample spike.
    rise = max(1, n // 5)
    return np.concatenate([np.linspace(0, 1, rise, endpoint=False), np.linspace(1, 0, n - rise)])


# ---- pitched -------------------------------------------------------------------------------

def marimba(f, dur, rng):
    n = samples(max(dur, 0.25) + 0.9)
    tau = 0.5 * (440.0 / f) ** 0.35
    tone = (sine(f, n) * decay(n, tau, 0.0015)
            + 0.22 * sine(f * 3.93, n) * decay(n, tau * 0.12, 0.0008)
            + 0.05 * sine(f * 9.8, n) * decay(n, tau * 0.035, 0.0005))
    k = samples(0.006)
    tone[:k] += 0.15 * fft_filter(noise(rng, k), "low", hi=3500) * _click_shape(k)
    return tone


def whistle(f, dur, rng):
    """Soft flute-like lead: nearly pure, breathy, with a vibrato that waits before it starts."""
    n = samples(dur + 0.25)
    t = time_axis(n)
    depth = 0.006 * np.clip((t - 0.18) / 0.25, 0, 1)
    freq = f * (1 + depth * np.sin(2 * np.pi * 5.3 * t))
    tone = additive(freq, n, [1.0, 0.14, 0.06, 0.02])
    breath = resonator_bank(noise(rng, n), [(f, f * 0.08, 1.0), (2 * f, f * 0.1, 0.4)])
    breath *= 0.05 / max(np.std(breath), 1e-9)
    return (tone + breath) * adsr(n, 0.035, 0.25, 0.85, 0.1, dur * 0.95)


def epiano(f, dur, rng):
    n = samples(dur + 0.45)
    index = 1.4 * decay(n, 0.35, 0.002) + 0.25
    tone = fm(f, 1.0, index, n) + 0.12 * sine(f * 7.0, n) * decay(n, 0.03, 0.001)
    return tone * adsr(n, 0.003, 0.9, 0.35, 0.22, dur)


def pad(f, dur, rng):
    n = samples(dur + 0.9)
    weights = [1.0 / k ** 1.6 for k in range(1, 11)]
    tone = additive(f * 2 ** (6 / 1200), n, weights) + additive(f * 2 ** (-6 / 1200), n, weights)
    return tone * adsr(n, 0.3, 1.0, 0.8, 0.5, dur)


def bass_round(f, dur, rng):
    n = samples(dur + 0.12)
    tone = additive(f, n, [1.0, 0.35, 0.12, 0.04])
    return tone * adsr(n, 0.006, 0.35, 0.55, 0.05, dur * 0.92)


def bass_drive(f, dur, rng):
    """Plucked saw bass: the upper harmonics close down after each attack."""
    n = samples(dur + 0.06)
    t = time_axis(n)
    tone = additive(f, n, saw_weights(24), partial_env=lambda k: np.exp(-t * (k - 1) * 9.0))
    tone += 0.8 * sine(f, n)
    return tone * adsr(n, 0.003, 0.12, 0.65, 0.03, dur * 0.9)


def lead_pulse(f, dur, rng):
    n = samples(dur + 0.1)
    t = time_axis(n)
    depth = 0.005 * np.clip((t - 0.2) / 0.2, 0, 1)
    vib = 1 + depth * np.sin(2 * np.pi * 5.8 * t)
    tone = (pulse(f * vib * 2 ** (4 / 1200), n, 0.25, bright=0.3)
            + pulse(f * vib * 2 ** (-4 / 1200), n, 0.25, bright=0.3))
    return tone * adsr(n, 0.004, 0.12, 0.7, 0.05, dur * 0.92)


def arp_pluck(f, dur, rng):
    n = samples(dur + 0.12)
    return square(f, n, bright=0.25) * decay(n, 0.07, 0.002)


def stab(f, dur, rng):
    n = samples(dur + 0.1)
    t = time_axis(n)
    tone = additive(f, n, saw_weights(16), partial_env=lambda k: np.exp(-t * (k - 1) * 14.0))
    return tone * adsr(n, 0.003, 0.08, 0.4, 0.05, dur)


def glock(f, dur, rng):
    n = samples(1.2)
    return (sine(f, n) * decay(n, 0.45, 0.001) + 0.3 * sine(f * 2.76, n) * decay(n, 0.08, 0.001))


# ---- drums ---------------------------------------------------------------------------------

def kick(rng, punch=1.0):
    n = samples(0.4)
    body = sine(glide([(0, 150), (0.03, 85), (0.12, 50), (0.4, 45)], n, "exp"), n) * decay(n, 0.17, 0.001)
    k = samples(0.004)
    body[:k] += punch * 0.3 * noise(rng, k) * _click_shape(k)
    return body


def snare(rng):
    n = samples(0.3)
    tone = sine(glide([(0, 230), (0.05, 180)], n), n) * decay(n, 0.045, 0.001)
    rattle = fft_filter(noise(rng, n), "band", 1500, 9000)
    rattle *= decay(n, 0.075, 0.0008) / np.max(np.abs(rattle))
    return 0.7 * tone + rattle


def clap(rng):
    n = samples(0.3)
    burst = fft_filter(noise(rng, n), "band", 900, 5000)
    burst /= np.max(np.abs(burst))
    shape = np.zeros(n)
    for i, start in enumerate([0.0, 0.011, 0.022]):
        shape += env([(0, 0), (start, 0), (start + 0.001, 1), (start + 0.009, 0.1)], n) * (0.7 + 0.15 * i)
    shape += np.where(time_axis(n) > 0.022, np.exp(-(time_axis(n) - 0.022) / 0.06), 0.0) * 0.85
    return burst * shape


def hat(rng, open_hat=False):
    n = samples(0.35 if open_hat else 0.08)
    metal = fft_filter(noise(rng, n), "high", 7500, order=3)
    metal /= np.max(np.abs(metal))
    return metal * decay(n, 0.12 if open_hat else 0.018, 0.0005)


def shaker(rng):
    n = samples(0.09)
    grains = fft_filter(noise(rng, n), "band", 5000, 12000)
    grains /= np.max(np.abs(grains))
    return grains * env([(0, 0), (0.014, 1), (0.03, 0.45), (0.09, 0)], n)


def crash(rng):
    n = samples(2.2)
    t = time_axis(n)
    wash = fft_filter(noise(rng, n), "high", 3800, order=2)
    wash /= np.max(np.abs(wash))
    shimmer = sum(np.sin(2 * np.pi * f * t) for f in (3120.0, 4470.0, 5830.0, 7210.0)) * 0.08
    return (wash + shimmer) * decay(n, 0.7, 0.001)


def tom(rng, f):
    n = samples(0.35)
    return sine(glide([(0, f * 1.4), (0.05, f), (0.35, f * 0.9)], n, "exp"), n) * decay(n, 0.12, 0.001)
