#!/usr/bin/env python3
"""Generates the picture behind the game scene's strike messages (assets/textures/message_pill.png): a white
rounded bar on nothing, tinted by the message template. Standard library only, 4x4 supersampled.

    python3 tools/art/make_feedback.py
"""
import os

from make_images import ASSETS, render, write_png

WIDTH, HEIGHT = 192, 48


def pill(x, y):
    # Round ends on a bar four times as long as it is high.
    r = 0.5
    px, py = x * WIDTH / HEIGHT, y
    cx = min(max(px, r), WIDTH / HEIGHT - r)
    if (px - cx) ** 2 + (py - 0.5) ** 2 > r * r:
        return None
    return (1, 1, 1, 1)


def main():
    write_png(os.path.join(ASSETS, "textures", "message_pill.png"), WIDTH, HEIGHT, render(WIDTH, HEIGHT, pill))


if __name__ == "__main__":
    main()
