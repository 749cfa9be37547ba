"""Rerun from the repo root: /usr/bin/python3 tools/sounds/check.py [DIR]  (needs sox)

Prints length, peak and RMS of every clip in DIR (default assets/sounds) as decoded by sox, and
for the music loops checks both wrap points for a click: the file's end into its start, and the
end into the 150 ms mark the game loops back to. The file is played twice back to back (sox
concatenation) and the step across each join is compared with the steps inside the music.
"""

import os
import subprocess
import sys
import tempfile

import numpy as np

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dsp import SR, samples  # noqa: E402
from synth import EFFECTS, MUSIC, MUSIC_START_OFFSET_S  # noqa: E402


def sox_stat(path):
    info = subprocess.run(["sox", "--i", path], capture_output=True, text=True, check=True).stdout
    stat = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True, check=True).stderr
    fields = {}
    for line in stat.splitlines():
        key, _, value = line.partition(":")
        fields[key.strip()] = value.strip()
    channels = next(l.split(":")[1].strip() for l in info.splitlines() if l.startswith("Channels"))
    peak = max(abs(float(fields["Maximum amplitude"])), abs(float(fields["Minimum amplitude"])))
    rms = float(fields["RMS     amplitude"])
    return float(fields["Length (seconds)"]), int(channels), peak, rms


def db(x):
    return 20 * np.log10(max(x, 1e-12))


def decode(path, channels):
    raw = subprocess.run(["sox", path, "-t", "f32", "-"], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype="<f4").reshape(-1, channels).T


def join_step(signal, at):
    """Slope and slope-change across the join at index at, against the loop's own 99.9th percentiles."""
    d1 = np.diff(signal, axis=1)
    d2 = np.diff(signal, n=2, axis=1)
    step = np.max(np.abs(d1[:, at - 1]))
    bend = np.max(np.abs(d2[:, at - 2:at]))
    return step, np.percentile(np.abs(d1), 99.9), bend, np.percentile(np.abs(d2), 99.9)


def seam_report(path, channels):
    with tempfile.TemporaryDirectory() as tmp:
        twice = os.path.join(tmp, "twice.wav")
        subprocess.run(["sox", path, path, "-t", "wav", "-e", "float", twice], check=True)
        both = decode(twice, channels)
    n = both.shape[1] // 2
    one = both[:, :n]
    start = samples(MUSIC_START_OFFSET_S)
    game = np.concatenate([one, one[:, start:]], axis=1)
    # Inside the file the 150 ms mark is reached without a join; a clean wrap sounds the same.
    w = samples(0.001)
    unbroken = one[:, start - w:start + w]
    lines = []
    for label, signal, at in [("end->0", both, n), ("end->150ms", game, n)]:
        step, step_ref, bend, bend_ref = join_step(signal, at)
        drift = np.max(np.abs(signal[:, at - w:at + w] - unbroken))
        verdict = "ok" if step <= step_ref and bend <= bend_ref else "CLICK?"
        lines.append(f"    {label:11s} step {step:.4f} (99.9% {step_ref:.4f})  "
                     f"bend {bend:.4f} (99.9% {bend_ref:.4f})  "
                     f"off unbroken +-1 ms {drift:.4f}  {verdict}")
    for label, i in [("last", n - 1), ("first", 0), ("150 ms", start)]:
        prev = one[:, i - 1] if i else one[:, n - 1]
        lines.append(f"    {label:6s} sample L/R {one[0, i]:+.4f} {one[1, i]:+.4f}   "
                     f"slope {one[0, i] - prev[0]:+.4f} {one[1, i] - prev[1]:+.4f}")
    return lines


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "sounds")
    names = [n for n, _ in EFFECTS] + [n for n, _ in MUSIC]
    total = 0
    print(f"{'clip':24s} {'length s':>8s} {'ch':>3s} {'peak dBFS':>9s} {'RMS dBFS':>9s} {'KiB':>6s}")
    for name in names:
        path = os.path.join(folder, name + ".ogg")
        if not os.path.exists(path):
            print(f"{name:24s} MISSING")
            continue
        size = os.path.getsize(path)
        total += size
        length, channels, peak, rms = sox_stat(path)
        print(f"{name:24s} {length:8.3f} {channels:3d} {db(peak):9.1f} {db(rms):9.1f} {size / 1024:6.0f}")
        if name.startswith("Music"):
            for line in seam_report(path, channels):
                print(line)
    print(f"total {total / 1024 / 1024:.2f} MiB")


if __name__ == "__main__":
    main()
