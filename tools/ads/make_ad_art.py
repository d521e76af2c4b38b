#!/usr/bin/env python3
"""Generates the house-ad pictures of the maker's other games (assets/ads): a portrait poster (360x540) and a
square icon (128x128) per game, in the colours of its promotional clip (tools/videos/make_videos.sh). The
game's name is not painted in: the ad overlay writes it as text. Standard library only; runs again to the
same bytes.

    python3 tools/ads/make_ad_art.py
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets")
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from png import write_png as _write_png  # noqa: E402


def write_png(path, width, height, pixels):
    _write_png(path, width, height, pixels, ASSETS)


def render(width, height, shade, samples=2):
    """shade(x, y) -> (r, g, b, a) floats 0..1 at a point with x in 0..1 and y in 0..height/width (y down)."""
    aspect = height / width
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) / width
                    y = (j + (sj + 0.5) / samples) / height * aspect
                    c = shade(x, y)
                    if c is None:
                        continue
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            a = acc[3] / (samples * samples)
            px = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a) if acc[3] > 0 else (1.0, 1.0, 1.0, 0.0)
            row.append(tuple(max(0, min(255, int(round(v * 255)))) for v in px))
        rows.append(row)
    return rows


def rgb(hex_colour):
    return tuple(((hex_colour >> s) & 255) / 255 for s in (16, 8, 0))


def mix(a, b, t):
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def over(base, colour, alpha):
    return mix(base, colour, max(0.0, min(1.0, alpha)))


# --- the three games' scenes; each takes (x, y, height) and returns an opaque colour

def pebble_tumble(x, y, h):
    sky, ball = rgb(0x3BA7D9), rgb(0xFFD23F)
    c = mix(mix(sky, (1, 1, 1), 0.25), sky, y / h)
    # A heap of pebbles, bottom up; each an ellipse with a lit top.
    stones = [(0.5, 0.92, 0.34, 0.12), (0.3, 0.80, 0.18, 0.08), (0.68, 0.79, 0.2, 0.085),
              (0.48, 0.68, 0.16, 0.07), (0.55, 0.58, 0.11, 0.05), (0.5, 0.50, 0.07, 0.035)]
    for k, (cx, cy, rx, ry) in enumerate(stones):
        cy *= h
        ry *= h / 1.5
        d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
        if d < 1:
            grey = 0.55 + 0.08 * (k % 3)
            light = 0.25 * max(0.0, (cy - y) / ry)
            c = (grey + light, grey + light, grey + 0.05 + light)
    # The yellow ball rolling down the heap.
    d = math.hypot(x - 0.72, y - 0.42 * h)
    if d < 0.07:
        c = mix(ball, (1, 1, 1), 0.3 * max(0.0, 1 - d / 0.05))
    return c


def kite_harbor(x, y, h):
    sky, kite = rgb(0xE8743B), rgb(0x2E86AB)
    c = mix(mix(sky, (1, 0.95, 0.8), 0.5), sky, y / h)
    water_top = 0.72 * h
    if y > water_top:
        c = mix(rgb(0x2E86AB), (0.08, 0.2, 0.35), (y - water_top) / (h - water_top))
        if abs(math.sin((x * 9 + y * 2) * math.pi) * 0.012 - (y % 0.06) + 0.03) < 0.004:
            c = over(c, (1, 1, 1), 0.5)
    # The kite: a diamond, and a tail of bows down to the water.
    kx, ky = 0.55, 0.3 * h
    if abs(x - kx) / 0.16 + abs(y - ky) / 0.22 < 1:
        c = kite if (x - kx) * (y - ky) > 0 else mix(kite, (1, 1, 1), 0.35)
    for k in range(1, 7):
        tx = kx - 0.05 * k + 0.03 * math.sin(k * 1.3)
        ty = ky + 0.22 + 0.055 * k
        if abs(x - tx) + abs(y - ty) < 0.018:
            c = rgb(0xFFD23F)
    # The string to the harbour wall.
    sx, sy = 0.1, water_top
    t = (x - sx) / (kx - sx) if kx != sx else 0
    if 0 < t < 1 and abs(y - (sy + (ky + 0.22 - sy) * t)) < 0.003:
        c = (0.2, 0.15, 0.1)
    if y > water_top - 0.04 and x < 0.16:
        c = (0.45, 0.4, 0.38)
    return c


def lantern_drift(x, y, h):
    night, glow = rgb(0x5B3F8C), rgb(0xF7B32B)
    c = mix((0.1, 0.07, 0.2), night, y / h)
    water_top = 0.75 * h
    if y > water_top:
        c = mix(night, (0.05, 0.03, 0.12), (y - water_top) / (h - water_top))
    lanterns = [(0.3, 0.35, 0.06), (0.62, 0.22, 0.05), (0.72, 0.5, 0.07), (0.42, 0.6, 0.045), (0.2, 0.66, 0.04)]
    for lx, ly, r in lanterns:
        ly *= h
        d = math.hypot(x - lx, y - ly)
        c = over(c, glow, 0.5 * math.exp(-(d / (r * 1.8)) ** 2))
        if abs(x - lx) < r * 0.7 and abs(y - ly) < r:
            c = mix(glow, (1, 0.95, 0.8), 0.5 * (1 - abs(x - lx) / (r * 0.7)))
        # Reflections on the water.
        ry = 2 * water_top - ly
        if y > water_top and abs(x - lx) < r * 0.5 and abs(y - ry) < r * 1.5:
            c = over(c, glow, 0.35 * (1 - abs(y - ry) / (r * 1.5)))
    return c


GAMES = [
    ("pebble_tumble", pebble_tumble, 0x3BA7D9),
    ("kite_harbor", kite_harbor, 0xE8743B),
    ("lantern_drift", lantern_drift, 0x5B3F8C),
]


def poster(scene):
    width, height = 360, 540
    h = height / width

    def shade(x, y):
        r, g, b = scene(x, y, h)
        return (r, g, b, 1.0)

    return render(width, height, shade)


def icon(scene, colour):
    def shade(x, y):
        # A rounded square holding the middle of the poster's scene.
        qx, qy = abs(x - 0.5), abs(y - 0.5)
        corner = 0.18
        dx, dy = max(qx - (0.5 - corner), 0), max(qy - (0.5 - corner), 0)
        if math.hypot(dx, dy) > corner:
            return None
        r, g, b = scene(0.15 + x * 0.7, (0.15 + y * 0.7) * 1.5 * 0.75, 1.5)
        if math.hypot(dx, dy) > corner - 0.025:
            r, g, b = mix((r, g, b), rgb(colour), 0.8)
        return (r, g, b, 1.0)

    return render(128, 128, shade, samples=3)


def main():
    for name, scene, colour in GAMES:
        write_png(os.path.join(ASSETS, "ads", name + ".png"), 360, 540, poster(scene))
        write_png(os.path.join(ASSETS, "ads", name + "_icon.png"), 128, 128, icon(scene, colour))


if __name__ == "__main__":
    main()
