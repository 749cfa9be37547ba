"""The two music loops: a relaxed title tune and a faster, drum-driven stage tune.

Both are rendered as whole bars into a LoopBuffer; tails, echoes and reverb wrap around the
loop so the last sample leads straight into the first.
"""

import numpy as np

import instruments as ins
from dsp import fft_filter, midi_hz, note_number
from sequencer import BEATS_PER_BAR, LoopBuffer, bass_note, circular_delay, circular_reverb, parse_line, voicing


def bar_chords(progression):
    """'C | Am | Dm7 G' -> per bar a list of (chord, start beat, beats)."""
    bars = []
    for bar in progression.split("|"):
        names = bar.split()
        length = BEATS_PER_BAR / len(names)
        bars.append([(name, i * length, length) for i, name in enumerate(names)])
    return bars


def play_bars(loop, first_bar, bars, voice, rng, pan=0.0, gain=1.0, bus="dry", transpose=0):
    """Bars of (MIDI note or None, beats) from first_bar on, with a little velocity life."""
    for b, bar in enumerate(bars):
        beat = (first_bar + b) * BEATS_PER_BAR
        for note, beats in bar:
            if note is not None:
                vel = 1.0 + 0.06 * (rng.random() - 0.5)
                sig = voice(midi_hz(note + transpose), loop.seconds(beats), rng)
                loop.add(beat, sig, pan, gain * vel, bus)
            beat += beats


def play_line(loop, first_bar, line, voice, rng, **kwargs):
    play_bars(loop, first_bar, parse_line(line), voice, rng, **kwargs)


SCALE_G = [note_number(n + "0") % 12 for n in ["G", "A", "B", "C", "D", "E", "F#"]]


def third_below(note, scale):
    """The scale tone two steps under note, for a parallel harmony line."""
    below = note - 1
    steps = 0
    while True:
        if below % 12 in scale:
            steps += 1
            if steps == 2:
                return below
        below -= 1


def harmonised(line, scale):
    return [[(None if note is None else third_below(note, scale), beats) for note, beats in bar]
            for bar in parse_line(line)]


def master(loop, rng, reverb_send_gain, reverb_args, extra=None):
    """Dry bus plus the send bus with its reverb; extra is a folded signal that also feeds the reverb."""
    dry = loop.folded("dry")
    send = loop.folded("send") if "send" in loop.buses else np.zeros_like(dry)
    if extra is not None:
        send = send + extra
    wet = circular_reverb(send, rng, **reverb_args)
    mix = dry + send + reverb_send_gain * wet
    # Rumble below the bass is only heat on small speakers.
    return np.vstack([fft_filter(ch, "high", lo=32.0, order=2, circular=True) for ch in mix])


# ---- title --------------------------------------------------------------------------------

TITLE_BPM = 104

TITLE_CHORDS = ("C | Am | F | G | C | Am | Dm7 G | C | "
                "F | G | Em | Am | Dm | G | C/E F | G | "
                "C | Am | F | G | C | Am | Dm7 | G7")

TITLE_TUNE_A = ("E5:1 G5:1 C6:1.5 B5:.5 | A5:1.5 G5:.5 E5:2 | F5:1 A5:1 C6:1 A5:1 | B5:1 A5:1 G5:2 | "
                "E5:1 G5:1 C6:1 E6:1 | D6:1 C6:1 A5:2 | F5:1 A5:1 B5:1 D6:1 | C6:3 r:1")
TITLE_TUNE_B = ("A5:.5 C6:.5 F6:1 E6:1 C6:1 | D6:1.5 B5:.5 G5:2 | G5:.5 B5:.5 E6:1 D6:1 B5:1 | "
                "C6:1.5 A5:.5 E5:2 | F5:1 A5:1 D6:1 C6:1 | B5:1 D6:1 G6:2 | E6:1 C6:1 F6:1 C6:1 | "
                "D6:2 B5:1 G5:1")
TITLE_TUNE_A2 = ("E5:1 G5:1 C6:1.5 B5:.5 | A5:1.5 G5:.5 E5:1 C5:1 | F5:1 A5:1 C6:1 D6:1 | "
                 "E6:1 D6:1 B5:2 | C6:1 E6:1 G6:1.5 E6:.5 | D6:1 C6:1 A5:1 E5:1 | "
                 "F5:1 E5:1 D5:1 A5:1 | G5:1 B5:1 D6:1 F5:1")


def title_track(rng):
    bars = bar_chords(TITLE_CHORDS)
    loop = LoopBuffer(TITLE_BPM, len(bars))

    play_line(loop, 0, TITLE_TUNE_A, ins.marimba, rng, pan=0.1, gain=0.5, bus="send")
    play_line(loop, 8, TITLE_TUNE_B, ins.whistle, rng, pan=-0.05, gain=0.42, bus="send")
    play_line(loop, 8, TITLE_TUNE_B, ins.marimba, rng, pan=0.25, gain=0.2, bus="send")
    play_line(loop, 16, TITLE_TUNE_A2, ins.marimba, rng, pan=0.1, gain=0.5, bus="send")
    play_line(loop, 16, TITLE_TUNE_A2, ins.whistle, rng, pan=-0.15, gain=0.2, bus="send", transpose=-12)

    for b, chords in enumerate(bars):
        base = b * BEATS_PER_BAR
        section_b = 8 <= b < 16
        for name, start, length in chords:
            root = bass_note(name, 36)
            fifth = root + 7
            if length == 4:
                pattern = [(0, root, 1.0), (1.5, root, 0.5), (2, fifth, 1.0), (3, root + 12, 0.5), (3.5, fifth, 0.5)]
            else:
                pattern = [(0, root, 1.0), (1, fifth, 0.5), (1.5, root, 0.5)]
            for off, note, beats in pattern:
                loop.add(base + start + off, ins.bass_round(midi_hz(note), loop.seconds(beats), rng), 0.0, 0.5)

            comp = [(0, 1.4, 0.8), (1.5, 0.4, 0.5), (2.5, 1.4, 0.7)] if length == 4 else [(0, 1.4, 0.8), (1.5, 0.4, 0.5)]
            for off, beats, vel in comp:
                for note in voicing(name, 62):
                    sig = ins.epiano(midi_hz(note), loop.seconds(beats), rng)
                    loop.add(base + start + off, sig, -0.3, 0.17 * vel, "send")
            if section_b:
                for note in voicing(name, 57):
                    loop.add(base + start, ins.pad(midi_hz(note), loop.seconds(length), rng), 0.35, 0.1, "send")
        if section_b and b % 2 == 0:
            top = max(voicing(chords[0][0], 86))
            loop.add(base, ins.glock(midi_hz(top), 1.0, rng), 0.5, 0.24, "send")

        # A light kit: the title should sway, not push.
        loop.add(base + 0, ins.kick(rng, 0.5), 0.0, 1.6)
        loop.add(base + 2, ins.kick(rng, 0.5), 0.0, 1.35)
        if b % 2 == 1:
            loop.add(base + 3.5, ins.kick(rng, 0.3), 0.0, 0.6)
        for beat in (1, 3):
            loop.add(base + beat, ins.clap(rng), 0.1, 0.7, "send")
        for i in range(8):
            loop.add(base + i * 0.5, ins.shaker(rng), 0.4, 0.25 if i % 2 == 0 else 0.38)

    return master(loop, rng, 0.28, dict(seconds=2.6, tail=0.6, bright=5000.0))


# ---- stage --------------------------------------------------------------------------------

STAGE_BPM = 144
STAGE_LEAD_GAIN = 0.14

STAGE_CHORDS = ("G | D | Em | C | G | D | C | D | "
                "Em | C | G | D | Em | C | A7 | D | "
                "G | D | Em | C | G | D | C | D | "
                "C | D | Bm | Em | C | D | Em C | D")

STAGE_TUNE_A = ("G5:.5 G5:.5 B5:.5 D6:.5 B5:1 G5:1 | A5:.5 A5:.5 F#5:.5 A5:.5 D6:1.5 r:.5 | "
                "B5:.5 B5:.5 G5:.5 B5:.5 E6:1 D6:1 | C6:.5 B5:.5 A5:.5 G5:.5 E5:1 G5:1 | "
                "G5:.5 G5:.5 B5:.5 D6:.5 G6:1 F#6:.5 E6:.5 | D6:.5 C6:.5 B5:.5 A5:.5 F#5:1 A5:1 | "
                "E6:.5 D6:.5 C6:.5 E6:.5 G6:1 E6:1 | A5:.5 B5:.5 C6:.5 A5:.5 F#5:1 D5:1")
STAGE_TUNE_B = ("B5:1.5 G5:.5 E5:1 G5:1 | C6:1.5 B5:.5 A5:1 G5:1 | B5:1.5 A5:.5 G5:1 D5:1 | "
                "F#5:1 A5:1 D6:2 | E6:1.5 D6:.5 B5:1 G5:1 | C6:1.5 D6:.5 E6:1 G6:1 | "
                "E6:1 C#6:1 A5:1 G5:1 | F#5:1 A5:1 D6:1 C6:1")
STAGE_TUNE_A2 = STAGE_TUNE_A.rsplit("|", 1)[0] + "| F#6:.5 E6:.5 D6:.5 C6:.5 A5:1 D6:1"
STAGE_TUNE_C = ("E6:.75 D6:.75 C6:.5 G5:1 E5:1 | F#6:.75 E6:.75 D6:.5 A5:1 F#5:1 | "
                "D6:.75 B5:.75 F#5:.5 B5:1 D6:1 | E6:.75 D6:.75 B5:.5 G5:1 E5:1 | "
                "G6:.75 E6:.75 C6:.5 E6:1 G6:1 | A6:.75 F#6:.75 D6:.5 F#6:1 A6:1 | "
                "B5:.5 E6:.5 G6:1 C6:.5 E6:.5 G6:1 | F#6:1 E6:.5 D6:.5 C6:1 A5:1")


def stage_track(rng):
    bars = bar_chords(STAGE_CHORDS)
    loop = LoopBuffer(STAGE_BPM, len(bars))

    play_line(loop, 0, STAGE_TUNE_A, ins.lead_pulse, rng, pan=0.0, gain=STAGE_LEAD_GAIN, bus="lead")
    play_line(loop, 8, STAGE_TUNE_B, ins.lead_pulse, rng, pan=0.0, gain=STAGE_LEAD_GAIN, bus="lead")
    play_line(loop, 16, STAGE_TUNE_A2, ins.lead_pulse, rng, pan=0.0, gain=STAGE_LEAD_GAIN, bus="lead")
    play_bars(loop, 16, harmonised(STAGE_TUNE_A2, SCALE_G), ins.lead_pulse, rng, pan=0.35, gain=0.065, bus="lead")
    play_line(loop, 24, STAGE_TUNE_C, ins.lead_pulse, rng, pan=0.0, gain=STAGE_LEAD_GAIN, bus="lead")
    play_line(loop, 24, STAGE_TUNE_C, ins.marimba, rng, pan=-0.3, gain=0.22, bus="send", transpose=-12)

    for b, chords in enumerate(bars):
        base = b * BEATS_PER_BAR
        section = b // 8  # 0 A, 1 B, 2 A', 3 C
        for name, start, length in chords:
            root = bass_note(name, 31)
            for i in range(int(length * 2)):
                note = root + (12 if (i % 2 == 1 and section != 1) else 0)
                loop.add(base + start + i * 0.5, ins.bass_drive(midi_hz(note), loop.seconds(0.45), rng), 0.0, 0.4)
            tones = voicing(name, 67)
            if section in (0, 2):
                for i in range(int(length)):
                    for note in tones:
                        loop.add(base + start + i + 0.5, ins.stab(midi_hz(note), loop.seconds(0.3), rng), -0.25, 0.15, "send")
            else:
                order = [tones[0], tones[1], tones[2], tones[1]]
                for i in range(int(length * 4)):
                    note = order[i % 4] + 12
                    pan = -0.45 if i % 2 == 0 else 0.45
                    loop.add(base + start + i * 0.25, ins.arp_pluck(midi_hz(note), loop.seconds(0.2), rng), pan, 0.15, "send")
            if section == 3:
                for note in voicing(name, 60):
                    loop.add(base + start, ins.pad(midi_hz(note), loop.seconds(length), rng), 0.0, 0.08, "send")

        # Four on the floor with backbeat and sixteenth hats: the stage keeps running.
        for beat in range(4):
            loop.add(base + beat, ins.kick(rng, 1.0), 0.0, 1.1)
        if b % 4 == 3:
            loop.add(base + 3.5, ins.kick(rng, 0.6), 0.0, 0.6)
        fill = b % 8 == 7
        for beat in (1, 3):
            if not (fill and beat == 3):
                loop.add(base + beat, ins.snare(rng), 0.05, 0.6, "send")
        if fill:
            for i, off in enumerate([3.0, 3.25, 3.5, 3.75]):
                loop.add(base + off, ins.snare(rng), 0.05, 0.3 + 0.09 * i, "send")
            loop.add(base + 2.5, ins.tom(rng, 140.0), -0.3, 0.6)
            loop.add(base + 2.75, ins.tom(rng, 110.0), 0.3, 0.6)
        for i in range(16):
            if fill and i >= 12:
                continue
            open_hat = section == 3 and i % 4 == 2
            vel = 0.5 if i % 4 == 2 else (0.3 if i % 2 == 0 else 0.17)
            loop.add(base + i * 0.25, ins.hat(rng, open_hat), 0.3, vel * (1.4 if open_hat else 1.0))
        if b % 8 == 0:
            loop.add(base, ins.crash(rng), -0.2, 0.3, "send")

    # A dotted-eighth echo bouncing between the sides widens the lead without muddying it.
    lead = loop.folded("lead")
    echo = circular_delay(lead * np.array([[1.0], [0.35]]), loop.sample_at(0.75), 0.3, 3)
    return master(loop, rng, 0.22, dict(seconds=2.0, tail=0.45, bright=6000.0), extra=lead + echo)
