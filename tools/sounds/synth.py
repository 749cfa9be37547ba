"""Rerun from the repo root: /usr/bin/python3 tools/sounds/synth.py  (needs python3-numpy, vorbis-tools, sox)

Synthesises every sound effect and both music loops of the game and writes them as
assets/sounds/<Name>.ogg. Output is deterministic: every clip draws its noise from its own fixed seed.
Optional: --only NAME[,NAME...] to rebuild some clips, --out DIR to write elsewhere.

Two facts about playback shape the files:
- The game starts every effect 50 ms into its clip, so each effect opens with 50 ms of silence
  and its attack lands exactly where playback begins.
- The game starts the music 150 ms in and loops back to 150 ms. So a music file is one loop of
  whole bars preceded by a copy of the loop's last 150 ms: from 150 ms on it is the loop itself,
  and its end runs into the sample at 150 ms. The first 30 ms blend into that copy from the
  loop's own start, so a player that loops the whole file from 0 meets no jump either.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import wave
import zlib

import numpy as np

sys.dont_write_bytecode = True  # keep the tools folder free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from dsp import SR, fade_edges, peak_normalise, samples  # noqa: E402
from effects import EFFECTS  # noqa: E402
from music import stage_track, title_track  # noqa: E402

EFFECT_LEAD_IN_S = 0.050
MUSIC_START_OFFSET_S = 0.150
MUSIC_WRAP_BLEND_S = 0.030
EFFECT_MIN_S = 0.100
EFFECT_PEAK_DBFS = -1.0
MUSIC_PEAK_DBFS = -6.0
OGG_QUALITY = "4"
PEAK_TOLERANCE_DB = 0.15
PEAK_PASSES = 4

MUSIC = [("Music_Start", title_track), ("Music_Stage_01", stage_track)]


def seed_for(name):
    return zlib.crc32(name.encode())


def trim_tail(x, floor_db=-60.0, keep_s=0.02):
    """Cut the inaudible end of a reverb tail so short effects stay short."""
    loud = np.nonzero(np.abs(x) > np.max(np.abs(x)) * 10 ** (floor_db / 20))[0]
    return x[:min(len(x), loud[-1] + samples(keep_s))] if len(loud) else x


def render_effect(recipe, rng):
    body = fade_edges(trim_tail(recipe(rng)), fade_in=0.0015, fade_out=0.015)
    body = peak_normalise(body - np.mean(body), EFFECT_PEAK_DBFS)
    clip = np.concatenate([np.zeros(samples(EFFECT_LEAD_IN_S)), body])
    clip = np.pad(clip, (0, max(0, samples(EFFECT_MIN_S) - len(clip))))
    return clip[None, :]


def music_file_from_loop(loop):
    """Lay out one loop (2 x L) as the file the game's 150 ms start and re-start expect."""
    length = loop.shape[1]
    pre = samples(MUSIC_START_OFFSET_S)
    out = np.concatenate([loop[:, length - pre:], loop], axis=1)
    blend = samples(MUSIC_WRAP_BLEND_S)
    w = np.linspace(0.0, 1.0, blend, endpoint=False) * np.pi / 2
    out[:, :blend] = np.cos(w) * loop[:, :blend] + np.sin(w) * loop[:, length - pre:length - pre + blend]
    return out


def render_music(track, rng):
    loop = track(rng)
    loop = peak_normalise(loop, MUSIC_PEAK_DBFS)
    return music_file_from_loop(loop)


def write_wav(path, channels):
    pcm = np.clip(np.round(channels.T * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels.shape[0])
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(pcm.tobytes())


def encode(wav_path, ogg_path, name):
    # A fixed stream serial keeps rebuilt files byte-identical.
    subprocess.run(["oggenc", "-Q", "-q", OGG_QUALITY, "-s", str(seed_for(name) & 0x7FFFFFFF),
                    "-o", ogg_path, wav_path], check=True)


def decoded_peak(ogg_path):
    raw = subprocess.run(["sox", ogg_path, "-t", "f32", "-"], capture_output=True, check=True).stdout
    return float(np.max(np.abs(np.frombuffer(raw, dtype="<f4"))))


def encode_at_peak(audio, target_dbfs, tmp, ogg_path, name):
    """The codec moves peaks by up to a dB or so; rescale until the decoded file sits on target."""
    wav = os.path.join(tmp, name + ".wav")
    for _ in range(PEAK_PASSES):
        write_wav(wav, audio)
        encode(wav, ogg_path, name)
        error_db = 20 * np.log10(decoded_peak(ogg_path)) - target_dbfs
        if abs(error_db) <= PEAK_TOLERANCE_DB:
            break
        audio = audio * 10 ** (-error_db / 20)


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "assets", "sounds"))
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    wanted = set(filter(None, args.only.split(",")))
    os.makedirs(args.out, exist_ok=True)

    jobs = [(name, recipe, render_effect, EFFECT_PEAK_DBFS) for name, recipe in EFFECTS]
    jobs += [(name, track, render_music, MUSIC_PEAK_DBFS) for name, track in MUSIC]
    with tempfile.TemporaryDirectory() as tmp:
        for name, recipe, render, peak_dbfs in jobs:
            if wanted and name not in wanted:
                continue
            audio = render(recipe, np.random.default_rng(seed_for(name)))
            encode_at_peak(audio, peak_dbfs, tmp, os.path.join(args.out, name + ".ogg"), name)
            print(f"{name}.ogg  {audio.shape[1] / SR:6.2f} s  {audio.shape[0]} ch")


if __name__ == "__main__":
    main()
