#!/usr/bin/env python3
"""Writes the sample part: an L-shaped mounting bracket, closed and watertight.

The bracket is an L profile (base plate and upright, chamfered on the outer and the inner
corner) extruded across its width. Each plate has two round through-holes, one in each half of
the width. Every face is triangulated so that neighbouring faces meet at the same vertices:
no T-junctions, every edge shared by exactly two triangles, all facets facing outwards.

    python3 make_bracket.py            # writes bracket.stl and bracket-binary.stl here
    python3 make_bracket.py OUTDIR

Units are millimetres. The files are committed; run this only after changing the part.
"""

import math
import os
import struct
import sys

# Dimensions, mm.
BASE_LENGTH = 60.0  # along x
HEIGHT = 50.0  # of the upright, along z
WIDTH = 40.0  # along y
THICKNESS = 6.0  # of both plates
OUTER_CHAMFER = 2.0  # on the outside of the bend
INNER_CHAMFER = 4.0  # on the inside of the bend
HOLE_RADIUS = 3.3  # clearance for an M6 screw
BASE_HOLE_X = 38.0  # centre of the base plate's holes
UPRIGHT_HOLE_Z = 32.0  # centre of the upright's holes
HOLE_SEGMENTS = 32  # a multiple of 4, so the polygon has points on both axes

# The profile in the x-z plane, counterclockwise with x to the right and z up.
T, C, CI = THICKNESS, OUTER_CHAMFER, INNER_CHAMFER
PROFILE = [
    (C, 0.0),
    (BASE_LENGTH, 0.0),
    (BASE_LENGTH, T),
    (T + CI, T),
    (T, T + CI),
    (T, HEIGHT),
    (0.0, HEIGHT),
    (0.0, C),
]
# Profile edges (index of their first point) that carry holes, and where along the edge.
BASE_BOTTOM, BASE_TOP, UPRIGHT_INNER, UPRIGHT_OUTER = 0, 2, 4, 6
SLABS = [(0.0, WIDTH / 2), (WIDTH / 2, WIDTH)]


def rounded(p):
    """Rounds to 0.1 um so that text and binary files hold the same floats."""
    return tuple(round(c, 4) + 0.0 for c in p)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Mesh:
    def __init__(self):
        self.facets = []

    def add(self, a, b, c, outward):
        """Adds triangle abc, turned so that it runs counterclockwise about `outward`."""
        a, b, c = rounded(a), rounded(b), rounded(c)
        n = cross(sub(b, a), sub(c, a))
        if dot(n, outward) < 0:
            b, c = c, b
            n = (-n[0], -n[1], -n[2])
        length = math.sqrt(dot(n, n))
        assert length > 0, "degenerate facet"
        self.facets.append(((n[0] / length, n[1] / length, n[2] / length), a, b, c))


def circle(centre, axis_u, axis_v, radius):
    """Points of a hole polygon; point 0 lies on +u, point N/4 on +v."""
    pts = []
    for i in range(HOLE_SEGMENTS):
        t = 2 * math.pi * i / HOLE_SEGMENTS
        cu, cv = math.cos(t), math.sin(t)
        pts.append(tuple(centre[k] + radius * (cu * axis_u[k] + cv * axis_v[k]) for k in range(3)))
    return pts


def rectangle_with_hole(mesh, corners, hole, outward):
    """Triangulates a rectangle with one hole using only its four corners on its border.

    corners: the rectangle's corners, in the order (+u+v), (-u+v), (-u-v), (+u-v) about the hole.
    hole: the hole polygon from circle(), point 0 on +u. Each corner fans to the quarter of the
    hole that faces it; the triangle between two corners reaches the hole point facing that side.
    """
    q = HOLE_SEGMENTS // 4
    for k in range(4):
        corner = corners[k]
        for i in range(k * q, (k + 1) * q):
            mesh.add(corner, hole[i], hole[(i + 1) % HOLE_SEGMENTS], outward)
        # The side from this corner to the next faces hole point (k + 1) * q.
        mesh.add(corner, corners[(k + 1) % 4], hole[((k + 1) * q) % HOLE_SEGMENTS], outward)


def hole_wall(mesh, ring_a, ring_b, axis_point, axis):
    """The cylinder between two matching hole polygons; its facets face the hole's axis."""
    n = len(ring_a)
    for i in range(n):
        j = (i + 1) % n
        mid = tuple((ring_a[i][k] + ring_b[j][k]) / 2 for k in range(3))
        off = sub(mid, axis_point)
        along = dot(off, axis)
        radial = tuple(off[k] - along * axis[k] for k in range(3))
        inward = (-radial[0], -radial[1], -radial[2])
        mesh.add(ring_a[i], ring_a[j], ring_b[j], inward)
        mesh.add(ring_a[i], ring_b[j], ring_b[i], inward)


def ear_clip(points):
    """Triangles of a simple counterclockwise polygon in 2D, by ear clipping."""
    idx = list(range(len(points)))
    tris = []

    def area2(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])

    def inside(p, a, b, c):
        return area2(a, b, p) > 0 and area2(b, c, p) > 0 and area2(c, a, p) > 0

    while len(idx) > 3:
        for k in range(len(idx)):
            ia, ib, ic = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = points[ia], points[ib], points[ic]
            if area2(a, b, c) <= 0:
                continue
            if any(inside(points[j], a, b, c) for j in idx if j not in (ia, ib, ic)):
                continue
            tris.append((ia, ib, ic))
            idx.pop(k)
            break
        else:
            raise RuntimeError("polygon is not simple")
    tris.append(tuple(idx))
    return tris


def build():
    mesh = Mesh()
    xz = lambda p, y: (p[0], y, p[1])

    # The two side faces: the profile itself at y = 0 and y = WIDTH.
    for a, b, c in ear_clip(PROFILE):
        mesh.add(xz(PROFILE[a], 0.0), xz(PROFILE[b], 0.0), xz(PROFILE[c], 0.0), (0, -1, 0))
        mesh.add(xz(PROFILE[a], WIDTH), xz(PROFILE[b], WIDTH), xz(PROFILE[c], WIDTH), (0, 1, 0))

    # The holes of one slab: (centre on the plate's first face, axis through the plate).
    def holes(y):
        return {
            BASE_BOTTOM: ((BASE_HOLE_X, y, 0.0), (0, 0, 1)),
            BASE_TOP: ((BASE_HOLE_X, y, T), (0, 0, -1)),
            UPRIGHT_OUTER: ((0.0, y, UPRIGHT_HOLE_Z), (1, 0, 0)),
            UPRIGHT_INNER: ((T, y, UPRIGHT_HOLE_Z), (-1, 0, 0)),
        }

    for y0, y1 in SLABS:
        ym = (y0 + y1) / 2
        rings = {}
        for e in range(len(PROFILE)):
            p, q = PROFILE[e], PROFILE[(e + 1) % len(PROFILE)]
            outward = (q[1] - p[1], 0.0, -(q[0] - p[0]))
            quad = [xz(p, y0), xz(q, y0), xz(q, y1), xz(p, y1)]
            if e not in holes(ym):
                mesh.add(quad[0], quad[1], quad[2], outward)
                mesh.add(quad[0], quad[2], quad[3], outward)
                continue
            centre, _ = holes(ym)[e]
            # u runs along the profile edge's direction in the plane, v along y.
            if p[1] == q[1]:  # a face of the base plate (x-y plane)
                u, v = (1, 0, 0), (0, 1, 0)
            else:  # a face of the upright (y-z plane)
                u, v = (0, 0, 1), (0, 1, 0)
            ring = circle(centre, u, v, HOLE_RADIUS)
            rings[e] = ring
            lo, hi = [min(c) for c in zip(*quad)], [max(c) for c in zip(*quad)]

            def corner(su, sv):
                return tuple(
                    (hi[k] if su > 0 else lo[k]) * u[k]
                    + (hi[k] if sv > 0 else lo[k]) * v[k]
                    + centre[k] * (1 - u[k] - v[k])
                    for k in range(3)
                )

            corners = [corner(1, 1), corner(-1, 1), corner(-1, -1), corner(1, -1)]
            rectangle_with_hole(mesh, corners, ring, outward)
        hole_wall(mesh, rings[BASE_BOTTOM], rings[BASE_TOP], (BASE_HOLE_X, ym, 0.0), (0, 0, 1))
        hole_wall(
            mesh, rings[UPRIGHT_OUTER], rings[UPRIGHT_INNER], (0.0, ym, UPRIGHT_HOLE_Z), (1, 0, 0)
        )
    return mesh


def fmt(x):
    return ("%.4f" % x).rstrip("0").rstrip(".") if x != 0 else "0"


def write_ascii(mesh, path):
    with open(path, "w", newline="\n") as out:
        out.write("solid bracket\n")
        for n, a, b, c in mesh.facets:
            out.write("  facet normal %s %s %s\n" % tuple("%.6g" % (x + 0.0) for x in n))
            out.write("    outer loop\n")
            for p in (a, b, c):
                out.write("      vertex %s %s %s\n" % tuple(fmt(x) for x in p))
            out.write("    endloop\n  endfacet\n")
        out.write("endsolid bracket\n")


def write_binary(mesh, path):
    title = b"L-shaped mounting bracket, 60 x 40 x 50 mm, four 6.6 mm holes"
    with open(path, "wb") as out:
        out.write(title.ljust(80, b"\0"))
        out.write(struct.pack("<I", len(mesh.facets)))
        for n, a, b, c in mesh.facets:
            out.write(struct.pack("<12fH", *n, *a, *b, *c, 0))


def check_closed(mesh):
    """Every directed edge once, and its reverse once: closed, consistently oriented."""
    edges = {}
    for _, a, b, c in mesh.facets:
        for e in ((a, b), (b, c), (c, a)):
            edges[e] = edges.get(e, 0) + 1
    for (a, b), count in edges.items():
        assert count == 1 and edges.get((b, a)) == 1, "open or misoriented edge %s-%s" % (a, b)


def volume(mesh):
    return sum(dot(a, cross(b, c)) for _, a, b, c in mesh.facets) / 6


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    mesh = build()
    check_closed(mesh)
    write_ascii(mesh, os.path.join(outdir, "bracket.stl"))
    write_binary(mesh, os.path.join(outdir, "bracket-binary.stl"))
    print("%d facets, volume %.3f mm^3" % (len(mesh.facets), volume(mesh)))


if __name__ == "__main__":
    main()
