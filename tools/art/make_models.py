#!/usr/bin/env python3
"""Generates the game's models into assets/models: six fish kinds, five customers, the arm with its stick,
the shop counter, the backdrop and the water band. Standard library only; the same run gives the same bytes.

    python3 tools/art/make_models.py [--out assets/models]

glTF axes: fish heads point along +x (the engine mirrors x, so in the game they face -x, the way a fish with
no turn swims); customers face -z, towards a camera that looks along +z.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from glb import Node, Part, Writer, quat_euler  # noqa: E402

WHITE = (0.97, 0.97, 0.95)
BLACK = (0.08, 0.08, 0.1)


def osc(period, amplitude, make, steps=8, phase=0.0):
    """Keys of one looping sine period: make(value) gives the key value."""
    keys = []
    for i in range(steps + 1):
        t = period * i / steps
        keys.append((round(t, 5), make(amplitude * math.sin(2 * math.pi * i / steps + phase))))
    return keys


def keys(pairs, make):
    return [(round(t, 5), make(v)) for t, v in pairs]


# ------------------------------------------------------------------ fish

FISH = {
    # name: body radii, colours, extras
    "fish_clown": dict(radii=(0.42, 0.26, 0.16), color=(1.0, 0.45, 0.05), belly=(1.0, 0.6, 0.2),
                       fin=(1.0, 0.35, 0.0), stripes=True),
    "fish_tuna": dict(radii=(0.55, 0.2, 0.15), color=(0.16, 0.3, 0.62), belly=(0.82, 0.86, 0.9),
                      fin=(0.95, 0.8, 0.15), forked=True),
    "fish_puffer": dict(radii=(0.36, 0.34, 0.32), color=(0.98, 0.85, 0.2), belly=(1.0, 0.97, 0.8),
                        fin=(0.9, 0.6, 0.1), spikes=True),
    "fish_angel": dict(radii=(0.3, 0.4, 0.09), color=(0.55, 0.25, 0.8), belly=(0.98, 0.9, 0.3),
                       fin=(1.0, 0.55, 0.75), tall=True),
    "fish_shark": dict(radii=(0.62, 0.17, 0.16), color=(0.48, 0.52, 0.58), belly=(0.92, 0.93, 0.95),
                       fin=(0.42, 0.46, 0.52), shark=True),
    "fish_salmon": dict(radii=(0.5, 0.21, 0.14), color=(0.95, 0.45, 0.45), belly=(1.0, 0.78, 0.7),
                        fin=(0.85, 0.35, 0.35), spots=True),
    # A second look of each kind for the school's second fish of that kind: another colour, another pattern,
    # so no two fish in the water look alike at phone size.
    "fish_clown_teal": dict(radii=(0.44, 0.25, 0.16), color=(0.05, 0.72, 0.78), belly=(0.55, 0.92, 0.95),
                            fin=(0.02, 0.25, 0.45), stripes=True, stripe_color=(0.05, 0.15, 0.35)),
    "fish_tuna_green": dict(radii=(0.58, 0.19, 0.15), color=(0.22, 0.62, 0.2), belly=(0.95, 0.92, 0.55),
                            fin=(0.9, 0.2, 0.15), forked=True, bands=(0.08, 0.3, 0.1)),
    "fish_puffer_red": dict(radii=(0.38, 0.33, 0.31), color=(0.88, 0.16, 0.18), belly=(1.0, 0.85, 0.8),
                            fin=(0.55, 0.05, 0.08), spikes=True, spots=True, spot_color=(1.0, 0.95, 0.9)),
    "fish_angel_zebra": dict(radii=(0.3, 0.42, 0.09), color=(0.96, 0.96, 0.94), belly=(0.96, 0.96, 0.94),
                             fin=(0.12, 0.12, 0.15), tall=True, bands=(0.1, 0.1, 0.12)),
    "fish_shark_tiger": dict(radii=(0.64, 0.18, 0.16), color=(0.72, 0.6, 0.22), belly=(0.98, 0.95, 0.8),
                             fin=(0.45, 0.35, 0.1), shark=True, bands=(0.3, 0.22, 0.06)),
    "fish_salmon_violet": dict(radii=(0.52, 0.22, 0.14), color=(0.62, 0.2, 0.78), belly=(0.95, 0.8, 1.0),
                               fin=(1.0, 0.8, 0.1), spots=True, spot_color=(1.0, 0.85, 0.1)),
}


def make_fish(name, spec):
    rx, ry, rz = spec["radii"]
    body = Part()
    stripe = None
    if spec.get("stripes"):
        def stripe(xn, band=spec.get("stripe_color", WHITE)):
            for c in (0.45, -0.15):
                if abs(xn - c) < 0.12:
                    return band
            return None
    if spec.get("spots"):
        def stripe(xn, spot=spec.get("spot_color", (0.55, 0.2, 0.25))):
            return spot if abs(math.sin(xn * 9.0)) > 0.93 else None
    if spec.get("bands"):
        def stripe(xn, band=spec["bands"]):
            return band if math.sin(xn * 7.5) > 0.35 else None
    body.ellipsoid((0, 0, 0), (rx, ry, rz), spec["color"], segments=10, rings=7, belly=spec["belly"], stripe=stripe)
    # Eyes on both sides near the head.
    for side in (1, -1):
        ex, ey, ez = rx * 0.62, ry * 0.28, side * rz * 0.78
        body.box((ex, ey, ez), (0.09, 0.09, 0.04), WHITE)
        body.box((ex + 0.012, ey, ez + side * 0.02), (0.05, 0.05, 0.03), BLACK)
    if spec.get("spikes"):
        for i in range(10):
            a = 2 * math.pi * i / 10
            for lat in (-0.4, 0.4):
                d = (math.cos(lat) * math.cos(a) * 0.6, math.sin(a) * 0.9, math.sin(lat) * 1.0)
                base = (d[0] * rx * 0.85, d[1] * ry * 0.85, d[2] * rz * 0.85)
                tip = (d[0] * rx * 1.25, d[1] * ry * 1.25, d[2] * rz * 1.25)
                body.rod(base, tip, 0.025, (0.85, 0.7, 0.2), segments=3)
    # Dorsal fin
    if spec.get("shark"):
        body.fin([(-0.05, ry * 0.8), (0.18, ry * 0.8), (-0.12, ry * 2.2)], 0.05, spec["fin"])
        body.rod((rx * 0.95, 0, 0), (rx * 1.25, -0.03, 0), 0.07, spec["color"], segments=5)
    elif spec.get("tall"):
        body.fin([(-0.2, ry * 0.7), (0.15, ry * 0.8), (-0.35, ry * 1.9)], 0.04, spec["fin"])
        body.fin([(-0.2, -ry * 0.7), (0.15, -ry * 0.8), (-0.35, -ry * 1.9)], 0.04, spec["fin"])
    else:
        body.fin([(-rx * 0.4, ry * 0.8), (rx * 0.3, ry * 0.85), (-rx * 0.2, ry * 1.45)], 0.04, spec["fin"])
    tail = Part()
    tl = 0.32 if not spec.get("shark") else 0.4
    if spec.get("forked") or spec.get("shark"):
        tail.fin([(0, 0.02), (-tl * 0.5, 0.02), (-tl, 0.32)], 0.04, spec["fin"])
        tail.fin([(0, -0.02), (-tl, -0.28), (-tl * 0.5, -0.02)], 0.04, spec["fin"])
    else:
        tail.fin([(0, 0), (-tl, -0.24), (-tl * 0.8, 0), (-tl, 0.24)], 0.04, spec["fin"])
    side_fin = Part()
    side_fin.fin([(0, 0), (-0.18, -0.05), (-0.14, 0.06)], 0.03, spec["fin"])

    root = Node("Fish")
    body_node = root.add(Node("Body", body))
    body_node.add(Node("Tail", tail, t=(-rx * 0.92, 0, 0)))
    body_node.add(Node("FinL", side_fin, t=(rx * 0.2, -ry * 0.3, rz * 0.9), r=quat_euler(0, 20, 0)))
    body_node.add(Node("FinR", side_fin, t=(rx * 0.2, -ry * 0.3, -rz * 0.9), r=quat_euler(0, -20, 0)))

    w = Writer()
    w.add_node(root)
    period = 0.8 if not spec.get("shark") else 1.1
    w.animation("Swim", [
        ("Tail", "rotation", osc(period, 28, lambda a: quat_euler(0, a, 0))),
        ("Body", "rotation", osc(period, 6, lambda a: quat_euler(0, a, 0), phase=math.pi)),
        ("FinL", "rotation", osc(period, 18, lambda a: quat_euler(0, 20 + a, 0))),
        ("FinR", "rotation", osc(period, 18, lambda a: quat_euler(0, -20 - a, 0))),
    ])
    # Turns belly-up with a last flick of the tail, then holds.
    w.animation("Die", [
        ("Body", "rotation", keys([(0, 0), (0.15, 40), (0.45, 160), (0.6, 180)], lambda a: quat_euler(a, 0, 0))),
        ("Tail", "rotation", keys([(0, 0), (0.1, 35), (0.2, -35), (0.3, 20), (0.45, 0)], lambda a: quat_euler(0, a, 0))),
    ], loop=False)
    return w


# ------------------------------------------------------------------ customers

CUSTOMERS = [
    # skin, shirt, trousers, hat kind, hat colour, build (width, height)
    ("customer_chef", (0.96, 0.78, 0.62), (0.95, 0.95, 0.95), (0.25, 0.25, 0.3), "chef", (1.0, 1.0, 1.0), (1.0, 1.0)),
    ("customer_sailor", (0.85, 0.64, 0.48), (0.2, 0.35, 0.75), (0.15, 0.2, 0.4), "cap", (0.95, 0.95, 0.95), (1.15, 0.95)),
    ("customer_farmer", (0.62, 0.42, 0.3), (0.85, 0.3, 0.25), (0.35, 0.45, 0.7), "straw", (0.95, 0.82, 0.45), (1.3, 1.0)),
    ("customer_lady", (0.98, 0.84, 0.74), (0.6, 0.3, 0.7), (0.45, 0.2, 0.55), "bun", (0.35, 0.2, 0.12), (0.85, 1.05)),
    ("customer_gent", (0.45, 0.3, 0.22), (0.25, 0.55, 0.35), (0.2, 0.2, 0.22), "top", (0.12, 0.12, 0.14), (0.95, 1.15)),
]


def make_customer(name, skin, shirt, trousers, hat_kind, hat_color, build):
    bw, bh = build
    torso = Part().box((0, 0.35 * bh, 0), (0.5 * bw, 0.7 * bh, 0.32), shirt)
    torso.box((0, 0.02, 0), (0.52 * bw, 0.08, 0.34), (0.3, 0.2, 0.1))  # belt
    head = Part().box((0, 0.2, 0), (0.36, 0.38, 0.34), skin)
    head.box((0.08, 0.24, -0.175), (0.06, 0.07, 0.02), BLACK).box((-0.08, 0.24, -0.175), (0.06, 0.07, 0.02), BLACK)
    head.box((0, 0.12, -0.18), (0.12, 0.035, 0.02), (0.75, 0.3, 0.3))  # mouth
    head.box((0, 0.18, -0.19), (0.06, 0.08, 0.05), tuple(c * 0.92 for c in skin))  # nose
    hat = Part()
    if hat_kind == "chef":
        hat.frustum((0, 0.39, 0), (0, 0.72, 0), 0.17, 0.22, hat_color, segments=8)
    elif hat_kind == "cap":
        hat.box((0, 0.42, 0), (0.4, 0.1, 0.38), hat_color).box((0, 0.4, -0.25), (0.38, 0.03, 0.16), (0.15, 0.2, 0.45))
    elif hat_kind == "straw":
        hat.frustum((0, 0.39, 0), (0, 0.42, 0), 0.42, 0.4, hat_color, segments=10)
        hat.frustum((0, 0.42, 0), (0, 0.58, 0), 0.2, 0.16, hat_color, segments=8)
        hat.frustum((0, 0.43, 0), (0, 0.47, 0), 0.205, 0.2, (0.8, 0.2, 0.2), segments=8)
    elif hat_kind == "bun":
        hat.box((0, 0.36, 0.02), (0.4, 0.1, 0.38), hat_color).box((0, 0.25, 0.17), (0.38, 0.3, 0.06), hat_color)
        hat.ellipsoid((0, 0.5, 0.08), (0.12, 0.11, 0.12), hat_color, segments=8, rings=5)
    elif hat_kind == "top":
        hat.frustum((0, 0.39, 0), (0, 0.42, 0), 0.3, 0.3, hat_color, segments=10)
        hat.frustum((0, 0.42, 0), (0, 0.75, 0), 0.17, 0.17, hat_color, segments=10)
        hat.frustum((0, 0.44, 0), (0, 0.5, 0), 0.175, 0.175, (0.7, 0.15, 0.15), segments=10)
    upper_arm = Part().box((0, -0.2, 0), (0.13, 0.42, 0.13), shirt)
    upper_arm.box((0, -0.46, 0), (0.12, 0.12, 0.12), skin)  # hand
    leg = Part().box((0, -0.3, 0), (0.17, 0.6, 0.18), trousers).box((0, -0.62, -0.04), (0.18, 0.08, 0.26), BLACK)

    root = Node("Customer")
    hips = root.add(Node("Hips", None, t=(0, 0.68, 0)))
    torso_node = hips.add(Node("Torso", torso))
    neck = torso_node.add(Node("Head", head, t=(0, 0.7 * bh, 0)))
    neck.add(Node("Hat", hat))
    # Arms hang from the shoulders; the customer faces -z, so its own left is at -x here (+x in the game).
    sx = 0.25 * bw + 0.07
    torso_node.add(Node("ArmR", upper_arm, t=(sx, 0.66 * bh, 0)))
    torso_node.add(Node("ArmL", upper_arm, t=(-sx, 0.66 * bh, 0)))
    hips.add(Node("LegR", leg, t=(0.12 * bw, 0.0, 0)))
    hips.add(Node("LegL", leg, t=(-0.12 * bw, 0.0, 0)))
    # Where a handed fish sits: in front of the chest.
    torso_node.add(Node("FishPoint", None, t=(0, 0.35 * bh, -0.35)))

    w = Writer()
    w.add_node(root)
    hip_y = 0.68
    w.animation("Idle", [
        ("Torso", "scale", osc(2.0, 0.02, lambda a: (1 + a * 0.5, 1 + a, 1 + a * 0.5))),
        ("Head", "rotation", osc(2.0, 3, lambda a: quat_euler(0, 0, a))),
        ("ArmR", "rotation", osc(2.0, 3, lambda a: quat_euler(0, 0, 4 + a))),
        ("ArmL", "rotation", osc(2.0, 3, lambda a: quat_euler(0, 0, -4 - a))),
    ])
    w.animation("Walk", [
        ("LegR", "rotation", osc(0.8, 28, lambda a: quat_euler(a, 0, 0))),
        ("LegL", "rotation", osc(0.8, 28, lambda a: quat_euler(-a, 0, 0))),
        ("ArmR", "rotation", osc(0.8, 24, lambda a: quat_euler(-a, 0, 4))),
        ("ArmL", "rotation", osc(0.8, 24, lambda a: quat_euler(a, 0, -4))),
        ("Hips", "translation", osc(0.8, 0.03, lambda a: (0, hip_y + abs(a), 0))),
    ])
    # Raises the right arm and waves towards the player: asking for a fish.
    w.animation("ArmGesture", [
        ("ArmL", "rotation", keys([(0, 0), (0.3, -150), (0.6, -130), (0.9, -150), (1.2, -130), (1.5, -150)],
                                  lambda a: quat_euler(0, 0, a))),
        ("Head", "rotation", keys([(0, 0), (0.3, 8), (1.5, 8)], lambda a: quat_euler(0, 0, a))),
    ])
    w.animation("Success", [
        ("Hips", "translation", keys([(0, 0), (0.2, 0.25), (0.4, 0), (0.6, 0.25), (0.8, 0)],
                                     lambda a: (0, hip_y + a, 0))),
        ("ArmR", "rotation", keys([(0, 160), (0.4, 140), (0.8, 160)], lambda a: quat_euler(0, 0, a))),
        ("ArmL", "rotation", keys([(0, -160), (0.4, -140), (0.8, -160)], lambda a: quat_euler(0, 0, a))),
    ])
    # Drops head and shoulders, then stays so.
    w.animation("Failure", [
        ("Head", "rotation", keys([(0, 0), (0.6, 28)], lambda a: quat_euler(-a, 0, 0))),
        ("Torso", "rotation", keys([(0, 0), (0.6, 12)], lambda a: quat_euler(-a, 0, 0))),
        ("ArmR", "rotation", keys([(0, 0), (0.6, 2)], lambda a: quat_euler(0, 0, a))),
        ("ArmL", "rotation", keys([(0, 0), (0.6, -2)], lambda a: quat_euler(0, 0, a))),
    ], loop=False)
    # Shakes the head with the arms on the hips.
    w.animation("Failure2", [
        ("Head", "rotation", osc(0.6, 25, lambda a: quat_euler(0, a, 0))),
        ("ArmR", "rotation", keys([(0, 35), (0.6, 35)], lambda a: quat_euler(0, 0, a))),
        ("ArmL", "rotation", keys([(0, -35), (0.6, -35)], lambda a: quat_euler(0, 0, a))),
    ])
    return w


# ------------------------------------------------------------------ the arm, counter, backdrop, water

# Lengths of the arm's parts, model units (the game scene draws the arm 2.2 times as large): a long arm and a
# short stick, so that the arm is bent at rest and the stick's tip can follow the finger up as well as down,
# while a stick short enough reaches the lowest fish with the hand still on screen.
ARM_UPPER, ARM_FORE, STICK = 0.95, 0.9, 1.25


def make_arm():
    # A deeper skin than the customers': lit from the front over the pale sand, a light one washes out.
    skin = (0.86, 0.56, 0.4)
    sleeve = (0.2, 0.55, 0.85)
    # Eight sides put an edge, not a face, on the outline the camera sees (the arm swings in the screen's
    # plane); a face seen exactly edge-on draws as a dashed seam.
    upper = Part().rod((0, 0, 0), (0, 0, ARM_UPPER), 0.09, sleeve, segments=8)
    fore = Part().rod((0, 0, 0), (0, 0, ARM_FORE), 0.075, skin, segments=8)
    hand = Part().box((0, 0, 0.07), (0.14, 0.1, 0.16), skin)
    stick = Part().rod((0, 0, 0), (0, 0, STICK), 0.035, (0.55, 0.35, 0.18), segments=8)
    stick.rod((0, 0, 0.0), (0, 0, 0.25), 0.045, (0.3, 0.2, 0.12), segments=8)  # grip
    tip = Part().frustum((0, 0, 0), (0, 0.18, 0), 0.05, 0.0, (0.8, 0.82, 0.88), segments=6)

    root = Node("Arm")
    for side, x in (("L", 0.28), ("R", -0.28)):
        shoulder = root.add(Node("Shoulder" + side, upper, t=(x, 0, 0), r=quat_euler(10, -x * 40, 0)))
        elbow = shoulder.add(Node("Elbow" + side, fore, t=(0, 0, ARM_UPPER), r=quat_euler(-15, x * 60, 0)))
        hand_node = elbow.add(Node("Hand" + side, hand, t=(0, 0, ARM_FORE)))
        if side == "L":
            stick_node = hand_node.add(Node("Stick", stick, t=(0, 0, 0.08), r=quat_euler(-5, 0, 0)))
            # The tip's up axis points along the stick; strikes are judged against it.
            stick_node.add(Node("StickTip", tip, t=(0, 0, STICK), r=quat_euler(90, 0, 0)))
    w = Writer()
    w.add_node(root)
    return w


def make_counter():
    wood = (0.72, 0.46, 0.25)
    dark = (0.5, 0.3, 0.16)
    top = Part().box((0, 1.0, 0), (4.2, 0.12, 1.1), (0.86, 0.62, 0.36), colors=((0.9, 0.68, 0.42), (0.7, 0.46, 0.26), dark))
    front = Part().box((0, 0.47, 0), (4.0, 0.94, 0.9), wood)
    for i in range(5):
        front.box((-1.6 + i * 0.8, 0.47, -0.46), (0.62, 0.7, 0.04), dark)
    # A tray of ice with a fish sign on top of the counter.
    top.box((1.2, 1.1, 0), (1.2, 0.1, 0.7), (0.85, 0.92, 0.98))
    top.box((-1.3, 1.35, 0.1), (0.9, 0.45, 0.06), (0.2, 0.45, 0.7))
    top.ellipsoid((-1.3, 1.37, 0.05), (0.3, 0.12, 0.04), (1.0, 0.6, 0.2), segments=8, rings=5)
    root = Node("Counter")
    root.add(Node("Front", front))
    root.add(Node("Top", top))
    w = Writer()
    w.add_node(root)
    return w


def make_backdrop():
    wall = Part().box((0, 2.5, 0), (12, 5, 0.2), (0.97, 0.9, 0.75))
    wall.box((0, 0.5, -0.11), (12, 1.0, 0.02), (0.55, 0.75, 0.85))  # tiles
    for i in range(12):
        wall.box((-5.5 + i, 0.5, -0.12), (0.04, 1.0, 0.02), (0.9, 0.95, 0.98))
    wall.box((0, 3.2, -0.12), (3.0, 1.6, 0.04), (0.55, 0.82, 0.98))  # window
    wall.box((0, 3.2, -0.14), (0.08, 1.6, 0.04), (0.95, 0.95, 0.95)).box((0, 3.2, -0.14), (3.0, 0.08, 0.04), (0.95, 0.95, 0.95))
    shelf = Part()
    for x in (-3.8, 3.8):
        shelf.box((x, 2.6, -0.3), (2.4, 0.1, 0.4), (0.6, 0.38, 0.2))
        for k in range(3):
            color = [(0.9, 0.3, 0.3), (0.3, 0.7, 0.4), (0.95, 0.8, 0.3)][k]
            shelf.frustum((x - 0.7 + k * 0.7, 2.65, -0.3), (x - 0.7 + k * 0.7, 3.05, -0.3), 0.16, 0.12, color, segments=8)
    awning = Part()
    for i in range(12):
        color = (0.9, 0.25, 0.25) if i % 2 == 0 else (0.98, 0.98, 0.96)
        awning.box((-5.5 + i, 4.7, -0.5), (1.0, 0.12, 1.0), color)
    floor = Part().box((0, -0.05, -3), (12, 0.1, 6), (0.66, 0.5, 0.38))
    root = Node("Backdrop")
    root.add(Node("Wall", wall))
    root.add(Node("Shelves", shelf))
    root.add(Node("Awning", awning))
    root.add(Node("Floor", floor))
    w = Writer()
    w.add_node(root)
    return w


def make_water_band():
    """The band the fish swim in: a surface cut into cells (for the waves) and a front face, 1 unit deep."""
    surface = Part()
    cols, rows, width, depth = 40, 6, 16.0, 3.0
    color = (1, 1, 1)
    for r in range(rows):
        for c in range(cols):
            x0 = -width / 2 + width * c / cols
            x1 = -width / 2 + width * (c + 1) / cols
            z0 = -depth / 2 + depth * r / rows
            z1 = -depth / 2 + depth * (r + 1) / rows
            surface.tri((x0, 0, z0), (x0, 0, z1), (x1, 0, z1), color)
            surface.tri((x0, 0, z0), (x1, 0, z1), (x1, 0, z0), color)
    front = Part()
    deep = (0.55, 0.75, 0.9)
    for c in range(cols):
        x0 = -width / 2 + width * c / cols
        x1 = -width / 2 + width * (c + 1) / cols
        # Faces -z: towards the camera.
        front.tri((x0, 0, -depth / 2), (x1, -2.0, -depth / 2), (x0, -2.0, -depth / 2), deep)
        front.tri((x0, 0, -depth / 2), (x1, 0, -depth / 2), (x1, -2.0, -depth / 2), deep)
    root = Node("WaterBand")
    root.add(Node("Surface", surface))
    root.add(Node("Front", front))
    w = Writer()
    w.add_node(root)
    return w


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "models"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    outputs = {name: make_fish(name, spec) for name, spec in FISH.items()}
    for c in CUSTOMERS:
        outputs[c[0]] = make_customer(*c)
    outputs["arm"] = make_arm()
    outputs["counter"] = make_counter()
    outputs["backdrop"] = make_backdrop()
    outputs["water_band"] = make_water_band()
    for name, writer in sorted(outputs.items()):
        writer.write(os.path.join(args.out, name + ".glb"))
        print("wrote", name + ".glb")


if __name__ == "__main__":
    main()
