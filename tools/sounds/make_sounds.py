#!/usr/bin/env python3
"""Synthesizes the game's short sound effects as 16-bit mono WAV files.

Standard library only and seeded, so running it again writes the same bytes:
    python3 tools/sounds/make_sounds.py [assets/sounds]
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050


def envelope(t, attack, decay_time):
    """Fast linear attack, then an exponential fall that reaches ~-60 dB at decay_time."""
    if t < attack:
        return t / attack
    return math.exp(-6.9 * (t - attack) / decay_time)


def tone(freq, t, harmonics=((1, 1.0),)):
    return sum(a * math.sin(2 * math.pi * freq * n * t) for n, a in harmonics)


def strike(rng):
    """A wet slap: a falling low thump under a short burst of filtered noise."""
    length = 0.28
    out, low = [], 0.0
    for i in range(int(RATE * length)):
        t = i / RATE
        freq = 180 - 120 * min(t / 0.12, 1.0)
        thump = math.sin(2 * math.pi * freq * t) * envelope(t, 0.003, 0.22)
        low += 0.35 * (rng.uniform(-1, 1) - low)  # one-pole low-pass takes the hiss off the noise
        burst = low * envelope(t, 0.001, 0.08)
        out.append(0.75 * thump + 0.6 * burst)
    return out


def button(_rng):
    """A short bright blip."""
    length = 0.09
    return [0.6 * tone(1320 if i < RATE * 0.03 else 1760, i / RATE, ((1, 1.0), (2, 0.2)))
            * envelope(i / RATE, 0.002, 0.07) for i in range(int(RATE * length))]


def notes(sequence, step, tail, harmonics):
    """Plays (frequency, start) notes that ring over each other, mixed and normalised later."""
    length = step * len(sequence) + tail
    out = [0.0] * int(RATE * length)
    for k, freq in enumerate(sequence):
        start = int(RATE * step * k)
        for i in range(int(RATE * (step + tail))):
            if start + i >= len(out):
                break
            t = i / RATE
            out[start + i] += tone(freq, t, harmonics) * envelope(t, 0.005, step + tail * 0.6)
    return out


def success(_rng):
    """A rising major arpeggio, C5 E5 G5 C6."""
    return notes([523.25, 659.25, 783.99, 1046.5], 0.11, 0.35, ((1, 1.0), (2, 0.3), (3, 0.1)))


def failure(_rng):
    """Two falling 'wah' tones with a slow vibrato."""
    length = 0.8
    out = []
    for i in range(int(RATE * length)):
        t = i / RATE
        base = 392.0 if t < 0.32 else 311.13
        local = t if t < 0.32 else t - 0.32
        freq = base * (1 - 0.06 * min(local / 0.3, 1.0)) * (1 + 0.01 * math.sin(2 * math.pi * 6 * t))
        out.append(tone(freq, t, ((1, 1.0), (2, 0.45), (3, 0.25))) * envelope(local, 0.02, 0.45))
    return out


def write_wav(path, samples, peak=0.85):
    top = max(abs(s) for s in samples) or 1.0
    frames = b"".join(struct.pack("<h", int(round(s / top * peak * 32767))) for s in samples)
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    out_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "assets" / "sounds"
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, make in (("strike", strike), ("button", button), ("success", success), ("failure", failure)):
        samples = make(random.Random(f"wendlecove-{name}"))
        write_wav(out_dir / f"{name}.wav", samples)
        print(f"{out_dir / (name + '.wav')}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
