"""Recipes for the 21 effects. Each returns the audible body; synth.py adds the lead-in and levels.

Families keep one voice each: Quib and Velma clean bright tones, Robo FM with crushed grit and
falling intervals, Gimli a low formant voice with growl. Pick-ups climb in size from a single tink
to the fanfare so the player can tell them apart without looking.
"""

import numpy as np

from dsp import (SR, adsr, additive, bitcrush, convolve, decay, env, fft_filter, fm, glide, hz, noise,
                 pulse, resonator_bank, reverb_ir, saw, samples, saw_weights, sine, soft_clip, square,
                 svf, time_axis, triangle)


def _place(out, start_s, sig, gain=1.0):
    i = samples(start_s)
    end = min(len(out), i + len(sig))
    out[i:end] += gain * sig[:end - i]
    return out


def _with_room(rng, dry, seconds=0.6, tail=0.18, wet=0.18, bright=5000.0):
    ir = reverb_ir(rng, seconds, tail, bright)
    wet_sig = convolve(dry, ir)
    out = np.zeros(len(wet_sig))
    out[:len(dry)] += dry
    return out + wet * wet_sig


# ---- Quib and Velma: bright -----------------------------------------------------------------

def quib_jump(rng):
    n = samples(0.22)
    f = glide([(0, 420), (0.11, 1150), (0.22, 1250)], n, "exp")
    tone = 0.75 * triangle(f, n) + 0.22 * square(f, n, bright=0.5)
    return tone * env([(0, 0), (0.004, 1), (0.07, 0.75), (0.22, 0)], n)


def quib_slide(rng):
    n = samples(0.38)
    hiss = svf(noise(rng, n), glide([(0, 6000), (0.38, 1300)], n, "exp"), q=1.8, mode="band")
    whistle = sine(glide([(0, 1500), (0.38, 760)], n, "exp"), n)
    e = env([(0, 0), (0.025, 1), (0.25, 0.7), (0.38, 0)], n)
    return (0.8 * hiss / np.max(np.abs(hiss)) + 0.35 * whistle) * e


def quib_crashed(rng):
    n = samples(0.42)
    thwack = fft_filter(noise(rng, n), "band", 900, 6000) * decay(n, 0.012, 0.0005)
    fall = square(glide([(0, 900), (0.25, 170)], n, "exp"), n, bright=0.4) * decay(n, 0.07)
    wobble_f = 560 * (1 + 0.08 * np.sin(2 * np.pi * 17 * time_axis(n)))
    wobble = triangle(glide([(0, 620), (0.42, 430)], n) * wobble_f / 560, n) * env(
        [(0, 0), (0.03, 0.0), (0.05, 1), (0.42, 0)], n)
    return 1.3 * thwack / np.max(np.abs(thwack)) + 0.6 * fall + 0.55 * wobble


def quib_death(rng):
    # Four falling steps, the last one sagging: the cartoon "oh no".
    notes = [("B5", 0.0, 0.26), ("A#5", 0.28, 0.26), ("A5", 0.56, 0.26), ("G#5", 0.84, 0.78)]
    n = samples(1.7)
    out = np.zeros(n)
    for i, (name, start, length) in enumerate(notes):
        m = samples(length)
        t = time_axis(m)
        base = hz(name)
        if i == len(notes) - 1:
            f = base * (1 + 0.025 * np.sin(2 * np.pi * 6 * t)) * glide([(0, 1), (0.35, 1), (length, 0.5)], m, "exp")
            wah = glide([(0, 900), (0.12, 3800), (length, 700)], m, "exp")
            e = env([(0, 0), (0.01, 1), (0.4, 0.8), (length, 0)], m)
        else:
            f = np.full(m, base)
            wah = glide([(0, 800), (0.1, 3600), (length, 1200)], m, "exp")
            e = env([(0, 0), (0.01, 1), (0.18, 0.7), (length, 0)], m)
        voice = svf(pulse(f, m, 0.3), wah, q=2.2, mode="low")
        _place(out, start, voice * e)
    return _with_room(rng, out, 0.5, 0.12, 0.15)


# ---- pick-ups, rewards, interface -----------------------------------------------------------

def _bell(freq, n, tau):
    # Bright struck metal: the fundamental rings, the inharmonic partial dies fast.
    return (sine(freq, n) * decay(n, tau) + 0.45 * sine(freq * 2.76, n) * decay(n, tau * 0.35)
            + 0.2 * sine(freq * 5.4, n) * decay(n, tau * 0.15))


def pick_energy(rng):
    n = samples(0.2)
    out = np.zeros(n)
    _place(out, 0.0, _bell(hz("B6"), samples(0.2), 0.05), 0.7)
    _place(out, 0.045, _bell(hz("E7"), samples(0.155), 0.06))
    return out


def item_big_score(rng):
    n = samples(0.55)
    out = np.zeros(n)
    for i, name in enumerate(["C6", "E6", "G6", "C7"]):
        m = samples(0.55 - i * 0.05)
        f = hz(name)
        last = i == 3
        tone = 0.6 * square(f, m, bright=0.35) + 0.6 * sine(f, m)
        if last:
            tone *= 1 + 0.35 * np.sin(2 * np.pi * 14 * time_axis(m))
        e = decay(m, 0.22 if last else 0.045, 0.002)
        _place(out, i * 0.05, tone * e)
    return _with_room(rng, out, 0.4, 0.1, 0.12)


def item_health(rng):
    # A warm major chord swelling up from below: relief, not reward.
    n = samples(0.72)
    t = time_axis(n)
    out = np.zeros(n)
    rise = glide([(0, 2 ** (-4 / 12)), (0.16, 1.0), (0.72, 1.0)], n, "exp")
    vib = 1 + 0.006 * np.sin(2 * np.pi * 5.5 * t)
    for name, gain in [("F5", 1.0), ("A5", 0.8), ("C6", 0.7), ("F6", 0.35)]:
        f = hz(name) * rise * vib
        out += gain * additive(f, n, [1.0, 0.35, 0.12, 0.05])
    e = env([(0, 0), (0.08, 1), (0.45, 0.8), (0.72, 0)], n)
    shimmer = fft_filter(noise(rng, n), "band", 5000, 11000) * env([(0, 0), (0.15, 0.08), (0.72, 0)], n)
    return out * e + shimmer


def item_currency(rng):
    n = samples(0.5)
    out = np.zeros(n)
    for start, name, gain in [(0.0, "G6", 0.8), (0.07, "D7", 1.0)]:
        m = samples(0.5 - start)
        f = hz(name)
        idx = 3.5 * decay(m, 0.05, 0.0005) + 0.4
        _place(out, start, fm(f, 3.5, idx, m) * decay(m, 0.14, 0.0008), gain)
    return out


def score_count(rng):
    # A tally counter spinning up: ticks that speed up and climb.
    n = samples(1.0)
    out = np.zeros(n)
    t = 0.0
    i = 0
    while t < 0.93:
        f = 700 * 2 ** (t * 1.3)
        m = samples(0.022)
        tick = square(f, m, bright=0.3) * decay(m, 0.006, 0.0005)
        _place(out, t, tick, 0.55 if i % 2 else 0.75)
        t += 0.055 - 0.025 * t
        i += 1
    return out * env([(0, 1), (0.8, 1), (1.0, 0.2)], n)


def _brass(freq, n, held, swell=0.04):
    t = time_axis(n)
    f = freq * (1 + 0.004 * np.sin(2 * np.pi * 5 * t) * np.clip((t - 0.25) / 0.3, 0, 1))
    bright = np.clip(t / swell, 0, 1)
    partial = lambda k: np.clip(bright * 1.6 - (k - 1) * 0.08, 0.0, 1.0)
    tone = additive(f, n, saw_weights(18), partial_env=partial)
    return tone * adsr(n, swell, 0.25, 0.75, 0.18, held)


def best_score(rng):
    n = samples(1.95)
    out = np.zeros(n)
    for i, name in enumerate(["G4", "G4", "G4"]):
        _place(out, i * 0.13, _brass(hz(name), samples(0.2), 0.09, 0.015), 0.7)
    for name, gain in [("C4", 0.5), ("E5", 0.55), ("G5", 0.55), ("C5", 0.6), ("C6", 0.35)]:
        _place(out, 0.42, _brass(hz(name), samples(1.5), 0.95, 0.05), gain)
    m = samples(1.5)
    timp = sine(glide([(0, 110), (0.3, 98)], m), m) * decay(m, 0.35, 0.003)
    _place(out, 0.42, timp, 0.9)
    cym = fft_filter(noise(rng, m), "high", 6000) * decay(m, 0.5, 0.002)
    _place(out, 0.42, cym, 0.18)
    return _with_room(rng, out, 0.7, 0.18, 0.22)


def lightsaber(rng):
    n = samples(0.62)
    t = time_axis(n)
    swing = glide([(0, 0.85), (0.22, 1.35), (0.62, 0.9)], n, "exp")
    hum_f = 92 * swing * (1 + 0.01 * np.sin(2 * np.pi * 31 * t))
    hum = saw(hum_f, n, bright=0.25) + 0.6 * saw(hum_f * 1.503, n, bright=0.2)
    hum *= 1 + 0.25 * np.sin(2 * np.pi * 53 * t)
    hum = fft_filter(hum, "low", hi=2200)
    whoosh = svf(noise(rng, n), glide([(0, 700), (0.22, 3200), (0.62, 500)], n, "exp"), q=1.4, mode="band")
    whoosh /= np.max(np.abs(whoosh))
    e = env([(0, 0), (0.06, 0.7), (0.22, 1.0), (0.62, 0)], n)
    return (0.7 * hum / np.max(np.abs(hum)) + 0.6 * whoosh) * e


def ui_click(rng):
    n = samples(0.062)
    tick = sine(1900, n) * decay(n, 0.004, 0.0003)
    snap = fft_filter(noise(rng, n), "high", 3000) * decay(n, 0.0015, 0.0001)
    return tick + 0.5 * snap / np.max(np.abs(snap))


def power_complete(rng):
    n = samples(1.0)
    out = np.zeros(n)
    run = ["C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"]
    for i, name in enumerate(run):
        m = samples(0.12)
        f = hz(name)
        tone = saw(f, m, bright=0.4) + saw(f * 1.006, m, bright=0.4)
        _place(out, i * 0.038, tone * decay(m, 0.05, 0.002), 0.45)
    start = len(run) * 0.038
    m = samples(1.0 - start)
    t = time_axis(m)
    chord = np.zeros(m)
    for name in ["C6", "E6", "G6", "C7"]:
        f = hz(name)
        chord += saw(f, m, bright=0.35) + saw(f * 1.005, m, bright=0.35)
    chord = svf(chord, glide([(0, 1200), (0.25, 7000), (len(t) / SR, 2500)], m, "exp"), q=1.5, mode="low")
    chord *= (1 + 0.3 * np.sin(2 * np.pi * 9 * t)) * env([(0, 0), (0.01, 1), (0.3, 0.7), (len(t) / SR, 0)], m)
    _place(out, start, chord, 0.35)
    return _with_room(rng, out, 0.4, 0.1, 0.15)


# ---- Robo: electronic and glum ---------------------------------------------------------------

def robo_voice(recipe):
    """Robo keeps the crushed grit but loses the fizz on top: sad, not shrill."""
    return lambda rng: fft_filter(recipe(rng), "low", hi=7000, order=2)


def _robo_blip(freq, n, index=1.6):
    return bitcrush(fm(freq, 2.0, index, n), 3, 6)


@robo_voice
def robo_jump(rng):
    n = samples(0.3)
    out = np.zeros(n)
    m = samples(0.13)
    up = _robo_blip(glide([(0, 330), (0.1, 560), (0.13, 560)], m, "exp"), m)
    _place(out, 0.0, up * env([(0, 0), (0.005, 1), (0.1, 0.8), (0.13, 0)], m))
    m = samples(0.15)
    sigh = _robo_blip(glide([(0, 415), (0.15, 370)], m, "exp"), m, 1.0)
    _place(out, 0.14, sigh * env([(0, 0), (0.005, 0.6), (0.15, 0)], m))
    return out


@robo_voice
def robo_slide(rng):
    n = samples(0.42)
    t = time_axis(n)
    f = glide([(0, 190), (0.42, 115)], n, "exp")
    servo = saw(f, n, bright=0.5) * (0.6 + 0.4 * np.sign(np.sin(2 * np.pi * 36 * t)))
    servo *= sine(720, n)
    servo = fft_filter(servo, "low", hi=2400)
    servo = bitcrush(servo / np.max(np.abs(servo)), 4, 5)
    return servo * env([(0, 0), (0.015, 1), (0.32, 0.8), (0.42, 0)], n)


@robo_voice
def robo_crash(rng):
    n = samples(0.62)
    m = samples(0.5)
    clang = fm(220, 1.414, 6 * decay(m, 0.08, 0.0005) + 0.5, m) * decay(m, 0.16, 0.0005)
    static = bitcrush(fft_filter(noise(rng, m), "band", 500, 5000), 6, 4) * decay(m, 0.03, 0.0005)
    out = np.zeros(n)
    _place(out, 0.0, clang, 0.8)
    _place(out, 0.0, static / np.max(np.abs(static)), 0.5)
    for start, name in [(0.22, "E4"), (0.36, "C4")]:
        k = samples(0.12)
        beep = bitcrush(square(hz(name), k, bright=0.3), 3, 5)
        _place(out, start, beep * env([(0, 0), (0.004, 1), (0.1, 0.8), (0.12, 0)], k), 0.4)
    return out


@robo_voice
def robo_death(rng):
    n = samples(2.2)
    out = np.zeros(n)
    for start, name in [(0.0, "G4"), (0.18, "E4")]:
        k = samples(0.16)
        beep = _robo_blip(hz(name), k, 1.2)
        _place(out, start, beep * env([(0, 0), (0.005, 1), (0.13, 0.8), (0.16, 0)], k), 0.7)
    m = samples(1.8)
    t = time_axis(m)
    f = glide([(0, 440), (1.6, 32), (1.8, 30)], m, "exp") * (1 + 0.03 * np.sin(2 * np.pi * 7 * t))
    drone = svf(saw(f, m, bright=0.6), glide([(0, 4000), (1.8, 180)], m, "exp"), q=3.0, mode="low")
    drone /= np.max(np.abs(drone))
    crushed = bitcrush(drone, 8, 4)
    fade = np.clip(t / 1.2, 0, 1)
    drone = (1 - fade) * drone + fade * crushed
    _place(out, 0.36, drone * env([(0, 0), (0.02, 1), (1.2, 0.7), (1.8, 0)], m), 0.9)
    return out


# ---- Gimli: low and gruff --------------------------------------------------------------------

VOWELS = {
    "a": [(730, 110, 1.0), (1090, 130, 0.5), (2440, 200, 0.15)],
    "o": [(570, 100, 1.0), (840, 120, 0.45), (2410, 200, 0.1)],
    "u": [(320, 80, 1.0), (870, 120, 0.3), (2240, 200, 0.07)],
    "uh": [(640, 110, 1.0), (1190, 130, 0.45), (2390, 200, 0.12)],
}


def _voice(rng, f0, vowel_path, n, growl=0.35):
    """Harmonics of the pitch shaped by moving formants; growl adds a rough subharmonic."""
    t = time_axis(n)
    jitter = fft_filter(noise(rng, n), "low", hi=30.0, order=1)
    jitter /= max(np.max(np.abs(jitter)), 1e-9)
    f = f0 * (1 + 0.012 * jitter)
    times = [p[0] for p in vowel_path]
    formants = [[np.interp(t, times, [VOWELS[v][i][j] for _, v in vowel_path]) for j in range(3)]
                for i in range(3)]
    ph = 2 * np.pi * np.cumsum(f) / SR
    out = np.zeros(n)
    for k in range(1, 60):
        if np.min(k * f) > 4500:
            break
        amp = np.zeros(n)
        for centre, width, gain in formants:
            amp += gain / (1 + ((k * f - centre) / (width / 2)) ** 2)
        out += amp * np.sin(k * ph) / np.sqrt(k)
    rough = 1 + growl * np.sin(ph / 2) + 0.5 * growl * np.sin(2 * np.pi * 27 * t)
    breath = resonator_bank(noise(rng, n), VOWELS[vowel_path[0][1]]) * 0.04
    return soft_clip((out * rough) / np.max(np.abs(out)) + breath, 1.5)


def gimli_voice(recipe):
    """Gimli stays below the bright range the other heroes use."""
    return lambda rng: fft_filter(recipe(rng), "low", hi=3500, order=2)


@gimli_voice
def gimli_jump(rng):
    n = samples(0.26)
    out = np.zeros(n)
    h = samples(0.04)
    breath = resonator_bank(noise(rng, h), VOWELS["uh"]) * env([(0, 0), (0.01, 1), (0.04, 0.3)], h)
    _place(out, 0.0, breath / np.max(np.abs(breath)), 0.25)
    m = samples(0.2)
    grunt = _voice(rng, glide([(0, 125), (0.08, 160), (0.2, 140)], m), [(0, "u"), (0.06, "uh"), (0.2, "uh")], m)
    _place(out, 0.03, grunt * env([(0, 0), (0.015, 1), (0.1, 0.8), (0.2, 0)], m))
    k = samples(0.15)
    _place(out, 0.03, sine(glide([(0, 85), (0.15, 60)], k), k) * decay(k, 0.05), 0.4)
    return out


@gimli_voice
def gimli_slide(rng):
    n = samples(0.46)
    t = time_axis(n)
    gravel = fft_filter(noise(rng, n), "band", 150, 1400)
    grit = (rng.random(n) < 0.004) * rng.standard_normal(n) * 6.0
    grit = fft_filter(grit, "band", 400, 3000)
    scrape = (gravel * (0.7 + 0.3 * np.sin(2 * np.pi * 23 * t)) + grit)
    scrape /= np.max(np.abs(scrape))
    growl = _voice(rng, glide([(0, 92), (0.46, 82)], n), [(0, "o"), (0.46, "u")], n, growl=0.6)
    e = env([(0, 0), (0.03, 1), (0.35, 0.75), (0.46, 0)], n)
    return (0.8 * scrape + 0.4 * growl) * e


@gimli_voice
def gimli_crash(rng):
    n = samples(0.56)
    out = np.zeros(n)
    m = samples(0.4)
    thump = sine(glide([(0, 95), (0.2, 40)], m, "exp"), m) * decay(m, 0.12, 0.001)
    thud = fft_filter(noise(rng, m), "low", hi=450) * decay(m, 0.03, 0.0005)
    _place(out, 0.0, thump, 1.0)
    _place(out, 0.0, thud / np.max(np.abs(thud)), 0.6)
    k = samples(0.3)
    oof = _voice(rng, glide([(0, 150), (0.3, 98)], k), [(0, "u"), (0.08, "o"), (0.3, "o")], k, growl=0.5)
    _place(out, 0.05, oof * env([(0, 0), (0.02, 1), (0.15, 0.7), (0.3, 0)], k), 0.75)
    return out


@gimli_voice
def gimli_death(rng):
    n = samples(2.3)
    out = np.zeros(n)
    m = samples(1.8)
    t = time_axis(m)
    f0 = glide([(0, 150), (0.3, 140), (1.8, 62)], m, "exp") * (1 + 0.02 * np.sin(2 * np.pi * 4.5 * t))
    groan = _voice(rng, f0, [(0, "o"), (0.4, "a"), (1.2, "o"), (1.8, "u")], m, growl=0.55)
    _place(out, 0.0, groan * env([(0, 0), (0.05, 1), (1.0, 0.85), (1.8, 0)], m))
    k = samples(0.5)
    fall = sine(glide([(0, 80), (0.3, 36)], k, "exp"), k) * decay(k, 0.14, 0.001)
    thud = fft_filter(noise(rng, k), "low", hi=350) * decay(k, 0.05, 0.0005)
    _place(out, 1.72, fall + 0.5 * thud / np.max(np.abs(thud)), 0.9)
    return out


# Asset name -> recipe, in the order of the sound identifiers the game uses.
EFFECTS = [
    ("SoundJump", quib_jump),
    ("SoundSlide", quib_slide),
    ("SoundCrashed", quib_crashed),
    ("SoundPickEnergy", pick_energy),
    ("SoundItem_3", item_big_score),
    ("SoundItemHP", item_health),
    ("SoundItemNP", item_currency),
    ("SoundScorre", score_count),
    ("SoundDeath", quib_death),
    ("SoundBestScore", best_score),
    ("SoundLightsaber", lightsaber),
    ("Sound_Marvin_Jump", robo_jump),
    ("Sound_Marvin_Slide", robo_slide),
    ("Sound_Marvin_Death", robo_death),
    ("Sound_Marvin_Crash", robo_crash),
    ("SoundClick", ui_click),
    ("SoundQuibpowa", power_complete),
    ("Sound_Gimli_Jump", gimli_jump),
    ("Sound_Gimli_Slide", gimli_slide),
    ("Sound_Gimli_Death", gimli_death),
    ("Sound_Gimli_Crash", gimli_crash),
]
