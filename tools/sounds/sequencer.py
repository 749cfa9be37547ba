"""A small loop sequencer: notes are placed on a beat grid into a stereo buffer whose overhang
past the last bar is folded back onto the first bars, so the loop's end runs into its start."""

import numpy as np

from dsp import SR, convolve_circular, note_number, reverb_ir, samples

BEATS_PER_BAR = 4

_QUALITIES = {
    "": [0, 4, 7],
    "m": [0, 3, 7],
    "7": [0, 4, 7, 10],
    "m7": [0, 3, 7, 10],
    "maj7": [0, 4, 7, 11],
    "sus4": [0, 5, 7],
    "add9": [0, 4, 7, 14],
}


def parse_chord(symbol):
    """'Em', 'A7', 'C/E' -> (root pitch class, intervals, bass pitch class)."""
    head, _, bass = symbol.partition("/")
    root_len = 2 if len(head) > 1 and head[1] in "#b" else 1
    root = note_number(head[:root_len] + "0") % 12
    intervals = _QUALITIES[head[root_len:]]
    bass_pc = note_number(bass + "0") % 12 if bass else root
    return root, intervals, bass_pc


def voicing(symbol, centre):
    """Chord tones folded into the octave around centre (a MIDI note), lowest first."""
    root, intervals, _ = parse_chord(symbol)
    notes = []
    for iv in intervals:
        pc = (root + iv) % 12
        n = centre - 6 + ((pc - (centre - 6)) % 12)
        notes.append(n)
    return sorted(notes)


def bass_note(symbol, low=40):
    """The chord's bass pitch in the octave starting at low (E2 by default)."""
    _, _, pc = parse_chord(symbol)
    return low + ((pc - low) % 12)


def parse_line(text):
    """'E5:1 G5:.5 r:.5' -> [(midi or None, beats)]; bars are separated by '|' and must be whole."""
    bars = []
    for bar in text.split("|"):
        notes = []
        for tok in bar.split():
            name, _, beats = tok.partition(":")
            notes.append((None if name == "r" else note_number(name), float(beats)))
        total = sum(b for _, b in notes)
        if abs(total - BEATS_PER_BAR) > 1e-9:
            raise ValueError(f"bar '{bar.strip()}' has {total} beats")
        bars.append(notes)
    return bars


def pan_gains(pan):
    angle = (pan + 1) * np.pi / 4
    return np.cos(angle), np.sin(angle)


class LoopBuffer:
    """Stereo buses for one loop of whole bars, with room for tails beyond the last bar."""

    TAIL_SECONDS = 6.0

    def __init__(self, bpm, bars):
        self.beat_seconds = 60.0 / bpm
        self.bars = bars
        self.length = self.sample_at(bars * BEATS_PER_BAR)
        size = self.length + samples(self.TAIL_SECONDS)
        self.buses = {}
        self._size = size

    def sample_at(self, beat):
        return int(round(beat * self.beat_seconds * SR))

    def seconds(self, beats):
        return beats * self.beat_seconds

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = np.zeros((2, self._size))
        return self.buses[name]

    def add(self, beat, sig, pan=0.0, gain=1.0, bus="dry"):
        start = self.sample_at(beat)
        buf = self.bus(bus)
        end = min(buf.shape[1], start + len(sig))
        left, right = pan_gains(pan)
        buf[0, start:end] += gain * left * sig[:end - start]
        buf[1, start:end] += gain * right * sig[:end - start]

    def folded(self, name):
        """The bus wrapped onto one loop: whatever rings past the end sounds at the start."""
        buf = self.bus(name)
        body = buf[:, :self.length].copy()
        over = buf[:, self.length:]
        pos = 0
        while pos < over.shape[1]:
            chunk = over[:, pos:pos + self.length]
            body[:, :chunk.shape[1]] += chunk
            pos += self.length
        return body


def circular_delay(stereo, delay_samples, feedback, repeats, cross=True):
    """Echoes that wrap around the loop, the ping-pong kind when cross is set."""
    out = np.zeros_like(stereo)
    src = stereo.copy()
    gain = 1.0
    for _ in range(repeats):
        src = np.roll(src, delay_samples, axis=1)
        if cross:
            src = src[::-1]
        gain *= feedback
        out += gain * src
    return out


def circular_reverb(stereo, rng, seconds=2.4, tail=0.55, bright=5500.0):
    mono = stereo.sum(axis=0) * 0.5
    left = convolve_circular(mono, reverb_ir(rng, seconds, tail, bright))
    right = convolve_circular(mono, reverb_ir(rng, seconds, tail, bright))
    return np.vstack([left, right])
