#!/usr/bin/env python3
"""Generates the pictures of the scene-change tide (assets/textures/tide_*.png): the wave crest on its leading
edge, the same crest for its trailing edge (both in the tide's own colours, with a band of foam), the tide's
body from shallow to deep, and the fish silhouette and bubble that cross it (white, tinted by the overlay). Standard library only, 4x4 supersampled.

    python3 tools/art/make_transition.py
"""
import math
import os

from make_images import ASSETS, render, in_fish, eye, write_png

WAVES = 3  # crests across the texture; it is stretched across the screen's width
SHALLOW = (0x2A / 255, 0x8C / 255, 0xCB / 255)  # the tide's colour at its leading edge
DEEP = (0x12 / 255, 0x4A / 255, 0x7A / 255)  # and at its trailing edge
FOAM = (0x9F / 255, 0xD8 / 255, 0xF5 / 255, 1)


def crest_height(x):
    # Rounded crests with a little asymmetry, so the edge reads as water rather than a sine plot.
    a = 2 * math.pi * WAVES * x
    return 0.55 + 0.3 * math.sin(a) + 0.08 * math.sin(2 * a + 1.3)


def crest(x, y, water):
    """Solid below the crest line (y grows downward), a lighter foam band along it."""
    edge = 1.0 - crest_height(x)
    if y < edge:
        return None
    if y < edge + 0.16:
        return FOAM
    return water + (1,)


def crest_top(x, y):
    return crest(x, y, SHALLOW)


def crest_bottom(x, y):
    # The trailing edge: the same crests hanging down, shifted half a wave so the two edges differ.
    return crest((x + 0.5 / WAVES) % 1.0, 1.0 - y, DEEP)


def body(x, y):
    # Shallow at the leading (top) edge, deep at the trailing one, a little light in the upper third.
    t = y ** 1.3
    light = 0.06 * math.exp(-((y - 0.2) / 0.18) ** 2)
    return tuple(min(1.0, a + (b - a) * t + light) for a, b in zip(SHALLOW, DEEP)) + (1,)


def bubble(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.47:
        return None
    if d > 0.38:
        return (1, 1, 1, 0.9)
    if math.hypot(x - 0.36, y - 0.34) < 0.09:
        return (1, 1, 1, 0.85)
    return (1, 1, 1, 0.18)


def swimmer(x, y):
    # Facing left; the overlay flips it for fish that swim the other way.
    if in_fish(x, y, s=1.1) and not eye(x, y, s=1.1):
        return (1, 1, 1, 1)
    return None


def main():
    tex = os.path.join(ASSETS, "textures")
    write_png(os.path.join(tex, "tide_crest_top.png"), 256, 48, render(256, 48, crest_top))
    write_png(os.path.join(tex, "tide_crest_bottom.png"), 256, 48, render(256, 48, crest_bottom))
    write_png(os.path.join(tex, "tide_body.png"), 8, 128, render(8, 128, body))
    write_png(os.path.join(tex, "tide_fish.png"), 128, 128, render(128, 128, swimmer))
    write_png(os.path.join(tex, "tide_bubble.png"), 48, 48, render(48, 48, bubble))


if __name__ == "__main__":
    main()
