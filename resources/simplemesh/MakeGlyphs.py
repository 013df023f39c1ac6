#!/usr/bin/env python3
"""Writes the SIMPLEMESH glyph resources of this folder.

Each glyph is one closed surface made from a ring-and-pole grid (rings x segments vertices between two
poles), stored in the simple-mesh form: vertex count and triangle count (uint16), x, y, z per vertex
(float32), three corner indices per triangle (uint16), all little-endian.

  GloveHand1.smesh (148)  a padded open hand (palm in the x-z plane, fingers up), x 0 .. 0.7802,
                          y 0 .. 0.3911, z 0 .. 1
  GloveHand2.smesh (149)  the same glove mirrored in x (x -> 0.7802 - x, first two corners exchanged)
  Arrow.smesh      (153)  an arrow along x: shaft and cone head, x 0 .. 1, y and z -0.125 .. 0.125

Run it from anywhere: python3 MakeGlyphs.py
"""

import math
import os
import struct

HAND_WIDTH = 0.7802
HAND_DEPTH = 0.3911


def ring_surface(rings, segments, first_pole, last_pole):
    """Vertices: first pole, rings (lists of points), last pole. Triangles run counter-clockwise seen from
    outside when the rings go around their axis counter-clockwise seen from the first pole's side's
    opposite; callers check the orientation with the signed volume."""
    vertices = [first_pole] + [p for ring in rings for p in ring] + [last_pole]
    last = len(vertices) - 1
    count = len(rings)

    def at(r, s):
        return 1 + r * segments + s % segments

    triangles = []
    for s in range(segments):
        triangles.append((0, at(0, s + 1), at(0, s)))
        triangles.append((last, at(count - 1, s), at(count - 1, s + 1)))
    for r in range(count - 1):
        for s in range(segments):
            triangles.append((at(r, s), at(r, s + 1), at(r + 1, s + 1)))
            triangles.append((at(r, s), at(r + 1, s + 1), at(r + 1, s)))
    return vertices, triangles


def signed_volume(vertices, triangles):
    volume = 0.0
    for a, b, c in triangles:
        ax, ay, az = vertices[a]
        bx, by, bz = vertices[b]
        cx, cy, cz = vertices[c]
        volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0
    return volume


def outward(vertices, triangles):
    if signed_volume(vertices, triangles) < 0:
        triangles = [(b, a, c) for a, b, c in triangles]
    return triangles


def fit_box(vertices, low, high):
    """Scales and moves each axis independently onto [low, high]."""
    result = [list(v) for v in vertices]
    for k in range(3):
        lo = min(v[k] for v in vertices)
        hi = max(v[k] for v in vertices)
        for v in result:
            v[k] = low[k] + (v[k] - lo) / (hi - lo) * (high[k] - low[k])
    return [tuple(v) for v in result]


def arrow():
    """20 segments, 7 rings: a shaft of radius 0.05 to x = 0.7, a cone from radius 0.125 to the tip."""
    segments = 20
    profile = [(0.0, 0.05), (0.25, 0.05), (0.5, 0.05), (0.7, 0.05), (0.7, 0.125), (0.8, 0.125 * 2 / 3),
               (0.9, 0.125 / 3)]
    rings = []
    for x, r in profile:
        ring = []
        for s in range(segments):
            angle = 2.0 * math.pi * s / segments
            ring.append((x, r * math.cos(angle), r * math.sin(angle)))
        rings.append(ring)
    vertices, triangles = ring_surface(rings, segments, (0.0, 0.0, 0.0), (1.0, 0.0, 0.0))
    return vertices, outward(vertices, triangles)


def catmull_rom(points, samples):
    """A closed Catmull-Rom curve through points, resampled to samples points evenly spaced along it."""
    dense = []
    n = len(points)
    for i in range(n):
        p0, p1, p2, p3 = points[i - 1], points[i], points[(i + 1) % n], points[(i + 2) % n]
        for k in range(16):
            t = k / 16.0
            dense.append(tuple(0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t * t
                                      + (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t * t * t) for c in range(2)))
    lengths = [0.0]
    for i in range(len(dense)):
        a, b = dense[i], dense[(i + 1) % len(dense)]
        lengths.append(lengths[-1] + math.hypot(b[0] - a[0], b[1] - a[1]))
    total = lengths[-1]
    result = []
    j = 0
    for k in range(samples):
        target = total * k / samples
        while lengths[j + 1] < target:
            j += 1
        a, b = dense[j], dense[(j + 1) % len(dense)]
        f = (target - lengths[j]) / max(lengths[j + 1] - lengths[j], 1e-12)
        result.append((a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])))
    return result


def hand_outline(samples):
    """The silhouette of an open hand seen from its palm (x to the right, z up), counter-clockwise: the
    wrist, the little finger side, four fingers, the thumb."""
    points = [(0.30, 0.00), (0.72, 0.00), (0.84, 0.30), (0.88, 0.58)]
    # Fingers from the little finger to the index finger: centre x, width, base height, length.
    for x, width, base, length in [(0.80, 0.15, 0.60, 0.28), (0.63, 0.16, 0.66, 0.40), (0.45, 0.17, 0.68, 0.46),
                                   (0.27, 0.16, 0.66, 0.40)]:
        half = width / 2.0
        points += [(x + half, base + 0.04), (x + half, base + length - half), (x, base + length),
                   (x - half, base + length - half), (x - half, base)]
    points += [(0.16, 0.56), (0.06, 0.62), (-0.04, 0.62), (-0.08, 0.55), (0.02, 0.42), (0.14, 0.26), (0.22, 0.08)]
    return catmull_rom(points, samples)


def glove():
    """A padded hand: 8 copies of the hand outline (48 points each) stacked through the thickness (y) and
    shrunk towards the palm's centre near the two faces, closed by a pole on each face."""
    rings_count, segments = 8, 48
    outline = hand_outline(segments)
    centre = (0.45, 0.40)
    rings = []
    for r in range(rings_count):
        phi = math.pi * (r + 1) / (rings_count + 1)
        scale = math.sin(phi) ** 0.4
        y = math.cos(phi)
        ring = []
        for x, z in outline:
            ring.append((centre[0] + (x - centre[0]) * scale, y, centre[1] + (z - centre[1]) * scale))
        rings.append(ring)
    vertices, triangles = ring_surface(rings, segments, (centre[0], 1.0, centre[1]), (centre[0], -1.0, centre[1]))
    vertices = fit_box(vertices, (0.0, 0.0, 0.0), (HAND_WIDTH, HAND_DEPTH, 1.0))
    return vertices, outward(vertices, triangles)


def mirrored(vertices, triangles):
    return ([(HAND_WIDTH - x, y, z) for x, y, z in vertices], [(b, a, c) for a, b, c in triangles])


def write(path, vertices, triangles):
    data = struct.pack("<HH", len(vertices), len(triangles))
    for v in vertices:
        data += struct.pack("<fff", *v)
    for t in triangles:
        data += struct.pack("<HHH", *t)
    with open(path, "wb") as out:
        out.write(data)
    print(f"{os.path.basename(path)}: {len(vertices)} vertices, {len(triangles)} triangles, {len(data)} bytes")


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    hand = glove()
    write(os.path.join(folder, "GloveHand1.smesh"), *hand)
    write(os.path.join(folder, "GloveHand2.smesh"), *mirrored(*hand))
    write(os.path.join(folder, "Arrow.smesh"), *arrow())


if __name__ == "__main__":
    main()
