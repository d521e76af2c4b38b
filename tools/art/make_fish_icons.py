#!/usr/bin/env python3
"""Draws one compass picture per fish model: assets/models/fish_*.glb -> assets/icons/fish_*.png.

    python3 tools/art/make_fish_icons.py [--models assets/models] [--out assets/icons]

Each fish is drawn from its own model file (the one the game shows), side-on with the head to the left as it
swims when it has not turned, in its rest pose, with the game's two-band light and a dark outline so that it
reads on the compass's white disc at any size. A software rasteriser with a depth buffer and 3 x 3 samples per
pixel; standard library only, and the same models give the same bytes.
"""
import argparse
import glob
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png import write_png  # noqa: E402

SIZE = 128
SAMPLES = 3
MARGIN = 0.09  # of the picture, around the fish and its outline
OUTLINE = (0.1, 0.13, 0.2)
OUTLINE_PX = 3.0  # in picture pixels
TO_LIGHT = (-0.35, 0.75, -0.56)  # towards the viewer (who looks along +z) and from above


def _norm(v):
    m = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / m, v[1] / m, v[2] / m) if m > 1e-12 else (0.0, 0.0, 0.0)


def _qrot(q, v):
    x, y, z, w = q
    # v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    cx, cy, cz = y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]
    ccx, ccy, ccz = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return (v[0] + 2 * (w * cx + ccx), v[1] + 2 * (w * cy + ccy), v[2] + 2 * (w * cz + ccz))


def read_glb(path):
    """The model's triangles in model space: [(a, b, c, rgb)], node transforms applied (rest pose)."""
    with open(path, "rb") as f:
        data = f.read()
    magic, _, _ = struct.unpack_from("<III", data, 0)
    if magic != 0x46546C67:
        raise ValueError(path + ": not a glTF binary")
    json_len, _ = struct.unpack_from("<II", data, 12)
    gltf = json.loads(data[20:20 + json_len])
    bin_start = 20 + json_len + 8
    binary = data[bin_start:]

    def floats(index):
        acc = gltf["accessors"][index]
        view = gltf["bufferViews"][acc["bufferView"]]
        n = {"VEC3": 3, "VEC4": 4}[acc["type"]] * acc["count"]
        values = struct.unpack_from("<%df" % n, binary, view.get("byteOffset", 0) + acc.get("byteOffset", 0))
        k = n // acc["count"]
        return [values[i:i + k] for i in range(0, n, k)]

    tris = []

    def visit(index, parent):
        node = gltf["nodes"][index]
        t = node.get("translation", (0, 0, 0))
        r = node.get("rotation", (0, 0, 0, 1))
        s = node.get("scale", (1, 1, 1))

        def to_world(p):
            q = _qrot(r, (p[0] * s[0], p[1] * s[1], p[2] * s[2]))
            return parent((q[0] + t[0], q[1] + t[1], q[2] + t[2]))

        if "mesh" in node:
            for prim in gltf["meshes"][node["mesh"]]["primitives"]:
                pos = floats(prim["attributes"]["POSITION"])
                col = floats(prim["attributes"]["COLOR_0"])
                for i in range(0, len(pos) - 2, 3):
                    tris.append((to_world(pos[i]), to_world(pos[i + 1]), to_world(pos[i + 2]), col[i][:3]))
        for child in node.get("children", []):
            visit(child, to_world)

    for root in gltf["scenes"][gltf.get("scene", 0)]["nodes"]:
        visit(root, lambda p: p)
    return tris


def shade(rgb, normal):
    """The game's toon light, levelled so that the brightest band shows the model's own colour."""
    ndl = max(0.0, normal[0] * TO_LIGHT[0] + normal[1] * TO_LIGHT[1] + normal[2] * TO_LIGHT[2])
    e = min(1.0, max(0.0, (ndl - 0.18) / 0.08))
    band = 0.35 + 0.65 * e * e * (3 - 2 * e)
    lit = 0.7 + 0.32 * band
    return tuple(min(1.0, c * lit) for c in rgb)


def draw(tris):
    """Rows of RGBA bytes, SIZE x SIZE, top row first."""
    light = _norm(TO_LIGHT)
    assert light
    # Seen from -z looking along +z with y up: the picture's x is the model's -x, so the head (+x) is on the left.
    flat = [((-a[0], a[1], a[2]), (-b[0], b[1], b[2]), (-c[0], c[1], c[2]), rgb) for a, b, c, rgb in tris]
    xs = [p[0] for t in flat for p in t[:3]]
    ys = [p[1] for t in flat for p in t[:3]]
    span = max(max(xs) - min(xs), max(ys) - min(ys))
    n = SIZE * SAMPLES
    inner = n * (1 - 2 * MARGIN)
    scale = inner / span
    ox = n / 2 - (max(xs) + min(xs)) / 2 * scale
    oy = n / 2 + (max(ys) + min(ys)) / 2 * scale
    depth = [math.inf] * (n * n)
    colour = [None] * (n * n)
    for a, b, c, rgb in flat:
        # The normal in view space of the mirrored triangle; the mirror flips its winding.
        u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
        v = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
        normal = _norm((-(u[1] * v[2] - u[2] * v[1]), -(u[2] * v[0] - u[0] * v[2]), -(u[0] * v[1] - u[1] * v[0])))
        # Thin fins are seen from both sides: turn a normal that faces away back towards the viewer.
        if normal[2] > 0:
            normal = (-normal[0], -normal[1], -normal[2])
        col = shade(rgb, normal)
        pts = [(ox + p[0] * scale, oy - p[1] * scale, p[2]) for p in (a, b, c)]
        area = (pts[1][0] - pts[0][0]) * (pts[2][1] - pts[0][1]) - (pts[2][0] - pts[0][0]) * (pts[1][1] - pts[0][1])
        if abs(area) < 1e-9:
            continue
        x0 = max(0, int(math.floor(min(p[0] for p in pts))))
        x1 = min(n - 1, int(math.ceil(max(p[0] for p in pts))))
        y0 = max(0, int(math.floor(min(p[1] for p in pts))))
        y1 = min(n - 1, int(math.ceil(max(p[1] for p in pts))))
        for j in range(y0, y1 + 1):
            py = j + 0.5
            for i in range(x0, x1 + 1):
                px = i + 0.5
                w0 = ((pts[1][0] - px) * (pts[2][1] - py) - (pts[2][0] - px) * (pts[1][1] - py)) / area
                w1 = ((pts[2][0] - px) * (pts[0][1] - py) - (pts[0][0] - px) * (pts[2][1] - py)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * pts[0][2] + w1 * pts[1][2] + w2 * pts[2][2]
                k = j * n + i
                if z < depth[k]:
                    depth[k] = z
                    colour[k] = col
    # The outline: every sample within OUTLINE_PX of the fish that the fish does not cover.
    reach = int(math.ceil(OUTLINE_PX * SAMPLES))
    offsets = [(dx, dy) for dy in range(-reach, reach + 1) for dx in range(-reach, reach + 1)
               if dx * dx + dy * dy <= (OUTLINE_PX * SAMPLES) ** 2]
    covered = [c is not None for c in colour]
    ring = [False] * (n * n)
    for j in range(n):
        for i in range(n):
            if not covered[j * n + i]:
                continue
            for dx, dy in offsets:
                x, y = i + dx, j + dy
                if 0 <= x < n and 0 <= y < n and not covered[y * n + x]:
                    ring[y * n + x] = True
    rows = []
    for pj in range(SIZE):
        row = []
        for pi in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    k = (pj * SAMPLES + sj) * n + pi * SAMPLES + si
                    c = colour[k] if colour[k] is not None else (OUTLINE if ring[k] else None)
                    if c is None:
                        continue
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
                    acc[3] += 1
            a = acc[3] / (SAMPLES * SAMPLES)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(v / acc[3] * 255)) for v in acc[:3]) + (int(round(a * 255)),))
        rows.append(row)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    assets = os.path.join(here, "..", "..", "assets")
    parser = argparse.ArgumentParser()
    parser.add_argument("--models", default=os.path.join(assets, "models"))
    parser.add_argument("--out", default=os.path.join(assets, "icons"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    models = sorted(glob.glob(os.path.join(args.models, "fish_*.glb")))
    if not models:
        sys.exit("no fish models in " + args.models)
    for path in models:
        name = os.path.splitext(os.path.basename(path))[0]
        write_png(os.path.join(args.out, name + ".png"), SIZE, SIZE, draw(read_glb(path)))


if __name__ == "__main__":
    main()
