"""Writes glTF 2.0 binary files from low-poly parts, with the Python standard library only.

Coordinates are glTF's own: right-handed, y up, +z towards the viewer of a default scene. Every part is
faceted (one normal per triangle) and coloured per vertex, which gives the flat casual look.
"""
import json
import math
import struct


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(v):
    m = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / m, v[1] / m, v[2] / m) if m > 1e-9 else (0.0, 1.0, 0.0)


def quat_euler(x_deg=0.0, y_deg=0.0, z_deg=0.0):
    """Rotation about x, then y, then z (intrinsic order z*y*x), as an (x, y, z, w) quaternion."""
    def axis(ax, deg):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h))
    return qmul(axis((0, 0, 1), z_deg), qmul(axis((0, 1, 0), y_deg), axis((1, 0, 0), x_deg)))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


class Part:
    """Triangles with colours; add shapes, then hand it to a node."""

    def __init__(self):
        self.tris = []  # (a, b, c, colour), counter-clockwise seen from outside

    def tri(self, a, b, c, color, center=None):
        if center is not None:
            n = _cross(_sub(b, a), _sub(c, a))
            mid = ((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3)
            d = _sub(mid, center)
            if n[0] * d[0] + n[1] * d[1] + n[2] * d[2] < 0:
                b, c = c, b
        self.tris.append((a, b, c, color))
        return self

    def box(self, center, size, color, colors=None):
        """Axis-aligned box; `colors` may give (top, sides, bottom)."""
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        top, side, bottom = colors if colors else (color, color, color)
        corners = [(cx + sx * hx, cy + sy * hy, cz + sz * hz) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
        faces = [((0, 1, 3, 2), side), ((4, 6, 7, 5), side), ((0, 4, 5, 1), bottom), ((2, 3, 7, 6), top),
                 ((0, 2, 6, 4), side), ((1, 5, 7, 3), side)]
        for (i, j, k, l), col in faces:
            self.tri(corners[i], corners[j], corners[k], col, center)
            self.tri(corners[i], corners[k], corners[l], col, center)
        return self

    def ellipsoid(self, center, radii, color, segments=10, rings=6, belly=None, stripe=None):
        """Low-poly ellipsoid. `belly` colours the lower half; `stripe(x_norm)` may return a colour band."""
        cx, cy, cz = center
        rx, ry, rz = radii

        def p(s, r):
            th = 2 * math.pi * s / segments
            ph = math.pi * r / rings
            return (cx + rx * math.cos(ph), cy + ry * math.sin(ph) * math.cos(th), cz + rz * math.sin(ph) * math.sin(th))

        for r in range(rings):
            for s in range(segments):
                a, b, c, d = p(s, r), p(s + 1, r), p(s + 1, r + 1), p(s, r + 1)
                mid_y = (a[1] + c[1]) / 2 - cy
                col = belly if (belly is not None and mid_y < -0.25 * ry) else color
                if stripe is not None:
                    xn = ((a[0] + c[0]) / 2 - cx) / rx
                    col = stripe(xn) or col
                if r != 0:
                    self.tri(a, b, c, col, center)
                if r != rings - 1:
                    self.tri(a, c, d, col, center)
        return self

    def frustum(self, base, top, r_base, r_top, color, segments=8, cap_color=None):
        """A cylinder (or cone, r_top 0) from point `base` to point `top`, its axis along y only."""
        bx, by, bz = base
        tx, ty, tz = top
        center = ((bx + tx) / 2, (by + ty) / 2, (bz + tz) / 2)
        cap = cap_color or color
        for s in range(segments):
            t0 = 2 * math.pi * s / segments
            t1 = 2 * math.pi * (s + 1) / segments
            b0 = (bx + r_base * math.cos(t0), by, bz + r_base * math.sin(t0))
            b1 = (bx + r_base * math.cos(t1), by, bz + r_base * math.sin(t1))
            u0 = (tx + r_top * math.cos(t0), ty, tz + r_top * math.sin(t0))
            u1 = (tx + r_top * math.cos(t1), ty, tz + r_top * math.sin(t1))
            self.tri(b0, b1, u1, color, center)
            if r_top > 0:
                self.tri(b0, u1, u0, color, center)
                self.tri(top, u0, u1, cap, center)
            if r_base > 0:
                self.tri(base, b0, b1, cap, center)
        return self

    def rod(self, a, b, radius, color, segments=6):
        """A prism of `segments` sides from point a to point b in any direction."""
        axis = _norm(_sub(b, a))
        helper = (0, 0, 1) if abs(axis[2]) < 0.9 else (1, 0, 0)
        u = _norm(_cross(axis, helper))
        v = _cross(axis, u)
        center = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2)
        ring = []
        for s in range(segments):
            t = 2 * math.pi * s / segments
            ring.append((u[0] * math.cos(t) * radius + v[0] * math.sin(t) * radius,
                         u[1] * math.cos(t) * radius + v[1] * math.sin(t) * radius,
                         u[2] * math.cos(t) * radius + v[2] * math.sin(t) * radius))
        for s in range(segments):
            o0, o1 = ring[s], ring[(s + 1) % segments]
            a0 = (a[0] + o0[0], a[1] + o0[1], a[2] + o0[2])
            a1 = (a[0] + o1[0], a[1] + o1[1], a[2] + o1[2])
            b0 = (b[0] + o0[0], b[1] + o0[1], b[2] + o0[2])
            b1 = (b[0] + o1[0], b[1] + o1[1], b[2] + o1[2])
            self.tri(a0, a1, b1, color, center)
            self.tri(a0, b1, b0, color, center)
            self.tri(a, a0, a1, color, center)
            self.tri(b, b0, b1, color, center)
        return self

    def fin(self, points, thickness, color):
        """A flat polygon (convex, in order) given thickness along z: a fin or a tail."""
        hz = thickness / 2
        n = len(points)
        cx = sum(p[0] for p in points) / n
        cy = sum(p[1] for p in points) / n
        cz = sum(p[2] for p in points) / n if len(points[0]) > 2 else 0.0
        pts = [(p[0], p[1], p[2] if len(p) > 2 else 0.0) for p in points]
        front = [(p[0], p[1], p[2] + hz) for p in pts]
        back = [(p[0], p[1], p[2] - hz) for p in pts]
        center = (cx, cy, cz)
        for i in range(1, n - 1):
            self.tri(front[0], front[i], front[i + 1], color, (cx, cy, cz - 1))
            self.tri(back[0], back[i], back[i + 1], color, (cx, cy, cz + 1))
        for i in range(n):
            j = (i + 1) % n
            self.tri(front[i], back[i], back[j], color, center)
            self.tri(front[i], back[j], front[j], color, center)
        return self


class Node:
    def __init__(self, name, part=None, t=(0, 0, 0), r=(0, 0, 0, 1), s=(1, 1, 1)):
        self.name = name
        self.part = part
        self.t, self.r, self.s = t, r, s
        self.children = []

    def add(self, child):
        self.children.append(child)
        return child


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.gltf = {"asset": {"version": "2.0", "generator": "wendlecove tools/art"},
                     "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "accessors": [],
                     "bufferViews": [], "materials": [{"name": "VertexColour",
                                                       "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                                                "metallicFactor": 0,
                                                                                "roughnessFactor": 1}}],
                     "animations": []}
        self.node_index = {}

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.gltf["bufferViews"].append(view)
        return len(self.gltf["bufferViews"]) - 1

    def _accessor(self, floats, kind, count, minmax=False, target=34962):
        view = self._view(struct.pack("<%df" % len(floats), *floats), target)
        acc = {"bufferView": view, "componentType": 5126, "count": count, "type": kind}
        if minmax:
            n = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}[kind]
            acc["min"] = [min(floats[i::n]) for i in range(n)]
            acc["max"] = [max(floats[i::n]) for i in range(n)]
        self.gltf["accessors"].append(acc)
        return len(self.gltf["accessors"]) - 1

    def _mesh(self, name, part):
        pos, nor, col = [], [], []
        for a, b, c, color in part.tris:
            n = _norm(_cross(_sub(b, a), _sub(c, a)))
            rgba = tuple(color) + ((1.0,) if len(color) == 3 else ())
            for v in (a, b, c):
                pos += v
                nor += n
                col += rgba
        count = len(pos) // 3
        prim = {"attributes": {"POSITION": self._accessor(pos, "VEC3", count, True),
                               "NORMAL": self._accessor(nor, "VEC3", count),
                               "COLOR_0": self._accessor(col, "VEC4", count)},
                "material": 0, "mode": 4}
        self.gltf["meshes"].append({"name": name, "primitives": [prim]})
        return len(self.gltf["meshes"]) - 1

    def add_node(self, node, parent=None):
        entry = {"name": node.name}
        if node.t != (0, 0, 0):
            entry["translation"] = list(node.t)
        if tuple(node.r) != (0, 0, 0, 1):
            entry["rotation"] = list(node.r)
        if node.s != (1, 1, 1):
            entry["scale"] = list(node.s)
        if node.part is not None and node.part.tris:
            entry["mesh"] = self._mesh(node.name, node.part)
        self.gltf["nodes"].append(entry)
        index = len(self.gltf["nodes"]) - 1
        self.node_index[node.name] = index
        if parent is None:
            self.gltf["scenes"][0]["nodes"].append(index)
        else:
            self.gltf["nodes"][parent].setdefault("children", []).append(index)
        for child in node.children:
            self.add_node(child, index)
        return index

    def animation(self, name, tracks, loop=True, step=False):
        """tracks: [(node name, "rotation"|"translation"|"scale", [(time, value), ...])]."""
        anim = {"name": name, "samplers": [], "channels": []}
        if not loop:
            anim["extras"] = {"loop": False}
        for node_name, path, keys in tracks:
            times = [k[0] for k in keys]
            values = [x for k in keys for x in k[1]]
            kind = "VEC4" if path == "rotation" else "VEC3"
            inp = self._accessor(times, "SCALAR", len(times), True, None)
            out = self._accessor(values, kind, len(keys), False, None)
            anim["samplers"].append({"input": inp, "output": out, "interpolation": "STEP" if step else "LINEAR"})
            anim["channels"].append({"sampler": len(anim["samplers"]) - 1,
                                     "target": {"node": self.node_index[node_name], "path": path}})
        self.gltf["animations"].append(anim)

    def write(self, path):
        gltf = dict(self.gltf)
        if not gltf["animations"]:
            del gltf["animations"]
        while len(self.bin) % 4:
            self.bin.append(0)
        gltf["buffers"] = [{"byteLength": len(self.bin)}]
        js = json.dumps(gltf, separators=(",", ":"), sort_keys=True).encode()
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        with open(path, "wb") as f:
            f.write(struct.pack("<4sII", b"glTF", 2, total))
            f.write(struct.pack("<I4s", len(js), b"JSON"))
            f.write(js)
            f.write(struct.pack("<I4s", len(self.bin), b"BIN\x00"))
            f.write(bytes(self.bin))
