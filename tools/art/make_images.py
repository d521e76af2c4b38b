#!/usr/bin/env python3
"""Generates the game's small pictures: particle textures (assets/textures) and icons (assets/icons): the coin,
the fish, and the notification icons icon_s (white silhouette) and icon_l (full colour). Standard library only;
shapes are drawn with 4x4 supersampling so edges are smooth.

    python3 tools/art/make_images.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "assets")

from png import write_png as _write_png


def write_png(path, width, height, pixels):
    _write_png(path, width, height, pixels, ASSETS)


def render(width, height, shade, samples=4):
    """shade(x, y) -> (r, g, b, a) floats 0..1 at a point in 0..1 (y down), or None for transparent."""
    rows = []
    for j in range(height):
        row = []
        for i in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) / width
                    y = (j + (sj + 0.5) / samples) / height
                    c = shade(x, y)
                    if c is None:
                        continue
                    a = c[3]
                    acc[0] += c[0] * a
                    acc[1] += c[1] * a
                    acc[2] += c[2] * a
                    acc[3] += a
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                px = (acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], a)
            else:
                px = (1.0, 1.0, 1.0, 0.0)
            row.append(tuple(max(0, min(255, int(round(v * 255)))) for v in px))
        rows.append(row)
    return rows


def in_fish(x, y, cx=0.5, cy=0.5, s=1.0):
    """A fish facing left: an ellipse body and a triangular tail."""
    dx, dy = (x - cx) / s, (y - cy) / s
    body = (dx / 0.3) ** 2 + (dy / 0.19) ** 2 <= 1
    tail = 0.2 <= dx <= 0.42 and abs(dy) <= (dx - 0.2) * 1.1
    return body or tail


def eye(x, y, cx=0.5, cy=0.5, s=1.0):
    return ((x - (cx - 0.17 * s)) ** 2 + (y - (cy - 0.04 * s)) ** 2) <= (0.035 * s) ** 2


def coin(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.47:
        return None
    if d > 0.4:
        return (0.85, 0.58, 0.08, 1)
    # A raised star in the middle.
    a = math.atan2(y - 0.5, x - 0.5)
    star_r = 0.2 + 0.09 * math.cos(5 * (a + math.pi / 2))
    if d < star_r:
        return (1.0, 0.93, 0.45, 1)
    shine = 0.1 if (x + y) < 0.75 else 0.0
    return (min(1, 0.98 + shine), min(1, 0.78 + shine), 0.2 + shine, 1)


def fish_icon(x, y):
    if not in_fish(x, y):
        return None
    if eye(x, y):
        return (0.1, 0.1, 0.15, 1)
    if abs((x - 0.5) - 0.02) < 0.03 and in_fish(x, y):
        return (1, 1, 1, 1)
    return (1.0, 0.5, 0.12, 1) if y < 0.53 else (1.0, 0.7, 0.35, 1)


def icon_small(x, y):
    # Notification small icons are a white shape on nothing.
    if in_fish(x, y, s=1.15) and not eye(x, y, s=1.15):
        return (1, 1, 1, 1)
    return None


def icon_large(x, y):
    r = 0.18
    qx, qy = min(x, 1 - x), min(y, 1 - y)
    if qx < r and qy < r and math.hypot(r - qx, r - qy) > r:
        return None
    if in_fish(x, y, cy=0.47, s=0.95):
        if eye(x, y, cy=0.47, s=0.95):
            return (0.1, 0.1, 0.15, 1)
        return (1.0, 0.55, 0.15, 1)
    wave = 0.72 + 0.03 * math.sin(x * 18)
    if y > wave:
        return (0.1, 0.45, 0.75, 1)
    return (0.45, 0.8, 0.95, 1)


def spark(x, y):
    dx, dy = abs(x - 0.5), abs(y - 0.5)
    arm = max(0.0, 1 - (dx * dy) * 60) * max(0.0, 1 - math.hypot(dx, dy) * 2.1)
    if arm <= 0:
        return None
    return (1, 1, 1, min(1.0, arm))


def confetti(x, y):
    if 0.15 <= x <= 0.85 and 0.3 <= y <= 0.7:
        return (1, 1, 1, 1)
    return None


def main():
    write_png(os.path.join(ASSETS, "textures", "spark.png"), 64, 64, render(64, 64, spark, 2))
    write_png(os.path.join(ASSETS, "textures", "confetti.png"), 32, 32, render(32, 32, confetti, 2))
    write_png(os.path.join(ASSETS, "icons", "coin.png"), 128, 128, render(128, 128, coin))
    write_png(os.path.join(ASSETS, "icons", "fish.png"), 128, 128, render(128, 128, fish_icon))
    write_png(os.path.join(ASSETS, "icons", "icon_s.png"), 96, 96, render(96, 96, icon_small))
    write_png(os.path.join(ASSETS, "icons", "icon_l.png"), 256, 256, render(256, 256, icon_large, 3))


if __name__ == "__main__":
    main()
