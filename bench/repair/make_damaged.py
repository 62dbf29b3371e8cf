#!/usr/bin/python3
"""The repair benchmark's cases: damaged copies of closed parts, the undamaged part kept as the
truth. The parts are the packaged STL files (openscad-testing-data, assimp-testmodels) that
`stlio --json` and this benchmark's checker both find closed, manifold, consistently wound and
facing outwards (one copy of each mesh), and three made ones: a UV sphere (stlio_make_sphere),
a torus and a cube with a cubic void. Every case is drawn from a generator seeded by its own
name, so a set is the same on every run.

Damage kinds: hole (a connected patch of 1-40 triangles removed), flip (1% of the triangles,
or one connected region, wound the other way), shell (a whole shell wound the other way),
crack (a triangle's edge split on its side only, the new vertex on the other side's edge or just
off it: a slit), sliver (a zero-area triangle, a corner on its opposite edge, inserted by
splitting its neighbours), mixed (several of those), and intact (the part itself).

Usage: bench/repair/make_damaged.py [--stlio PATH] [--sphere-maker PATH] [--small] [--out DIR]
       bench/repair/make_damaged.py --big FACETS:HOLES [--sphere-maker PATH] [--out DIR]
Writes DIR/parts/*.stl (the truths), DIR/cases/*.stl and DIR/cases.json; --big writes one
sphere with HOLES holes as DIR/big/ and its own cases.json there.
"""

import argparse
import json
import os
import subprocess
import sys
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshcheck  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGES = ("openscad-testing-data", "assimp-testmodels")
HOLE_SIZES = (1, 2, 5, 10, 20, 40)


# --- STL files -------------------------------------------------------------------------------

RECORD = np.dtype([("normal", "<f4", 3), ("corners", "<f4", (3, 3)), ("attribute", "<u2")])


def write_stl(path, vertices, triangles):
    """A binary STL file, each facet's normal the right-hand normal of its corners as written,
    worked out in double precision from the float corners: a reader that orders the corners
    by the normal finds them as wound, a facet of no area included (zero only where the cross
    product is exactly zero)."""
    corners = vertices[triangles].astype(np.float64)
    normal = np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0])
    length = np.linalg.norm(normal, axis=1, keepdims=True)
    records = np.zeros(len(triangles), RECORD)
    records["normal"] = np.where(length > 0, normal / np.where(length > 0, length, 1.0), 0.0)
    records["corners"] = vertices[triangles]
    with open(path, "wb") as out:
        out.write(b"repair benchmark".ljust(80, b" "))
        out.write(np.uint32(len(triangles)).tobytes())
        out.write(records.tobytes())


# --- the parts -------------------------------------------------------------------------------

def packaged_files():
    listed = subprocess.run(["dpkg-query", "-L", *PACKAGES], capture_output=True,
                            encoding="utf-8", errors="surrogateescape").stdout.splitlines()
    return sorted(p for p in listed if p.lower().endswith(".stl") and os.path.isfile(p))


def stlio_finds_closed(stlio, path):
    done = subprocess.run([stlio, "--json", path], capture_output=True)
    try:
        report = json.loads(done.stdout)["files"][0]
    except (ValueError, KeyError, IndexError):
        return False
    mesh = report.get("mesh")
    return bool(report.get("outcome") == "complete" and mesh and mesh["closed"]
                and mesh["orientation"]["consistent"] and mesh["edges"]["usedByMore"] == 0
                and mesh["signedVolume"] > 0)


def checker_finds_closed(census):
    return census.closed_manifold and census.consistent and census.outward and census.collapsed == 0


def packaged_parts(stlio):
    parts, seen = [], set()
    for path in packaged_files():
        if not stlio_finds_closed(stlio, path):
            continue
        corners = meshcheck.read_stl(path)
        census = meshcheck.Census(corners)
        if not checker_finds_closed(census):
            continue
        key = census._key.tobytes()
        if key in seen:
            continue
        seen.add(key)
        # Named by package and file, the file's leading "issue" dropped.
        stem = os.path.splitext(os.path.basename(path))[0].lower()
        stem = stem[len("issue"):] if stem.startswith("issue") else stem
        package = "scad" if path.startswith("/usr/share/openscad/") else "assimp"
        parts.append((f"{package}-{stem}", *meshcheck.indexed(corners)))
    return parts


def grid_face(origin, u, v, n):
    """A square n x n grid of quads, two triangles each, wound counter-clockwise about u x v."""
    corners = []
    for i in range(n):
        for j in range(n):
            p = [origin + (i + di) / n * u + (j + dj) / n * v for di, dj in ((0, 0), (1, 0), (1, 1), (0, 1))]
            corners += [(p[0], p[1], p[2]), (p[0], p[2], p[3])]
    return corners


def cube_corners(low, size, n, inward=False):
    o, s = np.asarray(low, float), float(size)
    x, y, z = np.eye(3) * s
    faces = [(o, y, x), (o + z, x, y), (o, x, z), (o + y, z, x), (o, z, y), (o + x, y, z)]
    corners = [t for origin, u, v in faces for t in grid_face(origin, u, v, n)]
    array = np.asarray(corners, dtype=np.float64)
    return array[:, ::-1] if inward else array


def cube_with_void():
    outer = cube_corners((0, 0, 0), 10, 8)
    void = cube_corners((3, 3, 3), 4, 4, inward=True)
    return meshcheck.indexed(np.concatenate([outer, void]).astype(np.float32))


def torus(segments=48, rings=24, major=3.0, minor=1.0):
    u = np.arange(segments) * 2 * np.pi / segments
    v = np.arange(rings) * 2 * np.pi / rings
    uu, vv = np.meshgrid(u, v, indexing="ij")
    points = np.stack([(major + minor * np.cos(vv)) * np.cos(uu),
                       (major + minor * np.cos(vv)) * np.sin(uu), minor * np.sin(vv)], axis=-1)
    vertices = points.reshape(-1, 3).astype(np.float32)
    i, j = np.meshgrid(np.arange(segments), np.arange(rings), indexing="ij")
    a = i * rings + j
    b = ((i + 1) % segments) * rings + j
    c = ((i + 1) % segments) * rings + (j + 1) % rings
    d = i * rings + (j + 1) % rings
    triangles = np.concatenate([np.stack([a, b, c], -1).reshape(-1, 3),
                                np.stack([a, c, d], -1).reshape(-1, 3)])
    return vertices, triangles.astype(np.int64)


def sphere(maker, facets, scratch):
    path = os.path.join(scratch, f"sphere-{facets}.stl")
    subprocess.run([maker, str(facets), path], check=True, capture_output=True)
    return meshcheck.indexed(meshcheck.read_stl(path))


# --- damage ----------------------------------------------------------------------------------

def neighbours(triangles):
    """The triangle across each edge (t, k) from corner k to k+1, or -1: pairs of triangles that
    share an edge and run it opposite ways."""
    m = len(triangles)
    start = triangles.reshape(-1)
    end = triangles[:, [1, 2, 0]].reshape(-1)
    n = int(triangles.max()) + 1
    forward = start * n + end
    backward = end * n + start
    order = np.argsort(forward, kind="stable")
    found = np.searchsorted(forward[order], backward)
    found = np.minimum(found, len(order) - 1)
    hit = forward[order][found] == backward
    across = np.where(hit, order[found] // 3, -1)
    return across.reshape(m, 3)


def grow_patch(rng, across, seed, size):
    """A connected patch of `size` triangles from `seed`, grown at a random rim triangle."""
    patch = {seed}
    frontier = [int(t) for t in across[seed] if t >= 0]
    while len(patch) < size and frontier:
        t = frontier.pop(int(rng.integers(len(frontier))))
        if t in patch:
            continue
        patch.add(t)
        frontier += [int(u) for u in across[t] if u >= 0 and u not in patch]
    if len(patch) < size:
        return None
    chosen = np.fromiter(patch, np.int64)
    # A patch that encloses a triangle would leave an island in its hole: none is taken.
    inside = np.zeros(len(across), bool)
    inside[chosen] = True
    rim_across = across[chosen]
    outside = np.unique(rim_across[(rim_across >= 0) & ~inside[np.maximum(rim_across, 0)]])
    enclosed = [t for t in outside if all(u >= 0 and inside[u] for u in across[t])]
    return None if enclosed else chosen


def shell_of_triangles(vertices, triangles):
    label = meshcheck._components(len(vertices), np.concatenate([triangles[:, [0, 1]],
                                                                triangles[:, [1, 2]]]))
    _, shell = np.unique(label[triangles[:, 0]], return_inverse=True)
    return shell


def cut_hole(rng, vertices, triangles, size):
    across = neighbours(triangles)
    shell = shell_of_triangles(vertices, triangles)
    sizes = np.bincount(shell)
    for _ in range(200):
        seed = int(rng.integers(len(triangles)))
        if sizes[shell[seed]] < 4 * size:
            continue
        patch = grow_patch(rng, across, seed, size)
        if patch is not None:
            return vertices, np.delete(triangles, patch, axis=0)
    return None


def flip_some(rng, vertices, triangles):
    count = max(1, round(0.01 * len(triangles)))
    chosen = rng.choice(len(triangles), count, replace=False)
    out = triangles.copy()
    out[chosen] = out[chosen][:, ::-1]
    return vertices, out


def flip_region(rng, vertices, triangles):
    across = neighbours(triangles)
    shell = shell_of_triangles(vertices, triangles)
    size = int(min(200, max(2, len(triangles) // 20)))
    for _ in range(200):
        seed = int(rng.integers(len(triangles)))
        if np.count_nonzero(shell == shell[seed]) < 3 * size:
            continue
        patch = grow_patch(rng, across, seed, size)
        if patch is not None:
            out = triangles.copy()
            out[patch] = out[patch][:, ::-1]
            return vertices, out
    return None


def flip_shell(vertices, triangles, which):
    shell = shell_of_triangles(vertices, triangles)
    out = triangles.copy()
    out[shell == which] = out[shell == which][:, ::-1]
    return vertices, out


def pick_edges(rng, triangles, count):
    """`count` edges (t, k) of distinct triangles, no triangle on two of them."""
    across = neighbours(triangles)
    used, picked = set(), []
    for _ in range(50 * count):
        if len(picked) == count:
            break
        t, k = int(rng.integers(len(triangles))), int(rng.integers(3))
        other = int(across[t, k])
        if other < 0 or t in used or other in used:
            continue
        used |= {t, other}
        picked.append((t, k))
    return picked if len(picked) == count else None


def split_edges(rng, vertices, triangles, count, mode):
    """Each picked edge a->b of triangle (a, b, c) split at a new vertex m on that side only:
    (a, m, c) and (m, b, c). "crack": m at the midpoint, the other side's edge left whole, a
    T-junction; "slit": m moved a little off the edge towards c, the crack a thin opening;
    "sliver": m anywhere along the edge and the zero-area triangle (a, b, m) inserted, so the
    surface stays closed."""
    picked = pick_edges(rng, triangles, count)
    if picked is None:
        return None
    new_points, kept, added = [], np.ones(len(triangles), bool), []
    for t, k in picked:
        a, b, c = (int(triangles[t, (k + j) % 3]) for j in range(3))
        pa, pb, pc = (vertices[v].astype(np.float64) for v in (a, b, c))
        along = 0.5 if mode != "sliver" else float(rng.uniform(0.2, 0.8))
        point = pa + along * (pb - pa)
        if mode == "slit":
            point += 1e-3 * (pc - point)
        m = len(vertices) + len(new_points)
        new_points.append(point)
        kept[t] = False
        added += [(a, m, c), (m, b, c)]
        if mode == "sliver":
            added.append((a, b, m))
    vertices = np.concatenate([vertices, np.asarray(new_points, np.float32)])
    triangles = np.concatenate([triangles[kept], np.asarray(added, np.int64)])
    return vertices, triangles


def mixed(rng, vertices, triangles):
    """Two or three damages of different kinds, the splits first since they need whole edges."""
    kinds = ["crack", "sliver", "hole", "flip", "region"]
    chosen = set(rng.choice(kinds, int(rng.integers(2, 4)), replace=False))
    mesh = (vertices, triangles)
    for kind in kinds:
        if kind not in chosen or mesh is None:
            continue
        v, t = mesh
        if kind in ("crack", "sliver"):
            mesh = split_edges(rng, v, t, int(rng.integers(1, 4)), kind)
        elif kind == "hole":
            mesh = cut_hole(rng, v, t, int(rng.integers(1, 21)))
        elif kind == "flip":
            mesh = flip_some(rng, v, t)
        else:
            mesh = flip_region(rng, v, t)
    return mesh, "+".join(k for k in kinds if k in chosen)


def cases_of(part, vertices, triangles, small):
    """(case name, kind, detail, make(rng)) for one part."""
    shells = int(shell_of_triangles(vertices, triangles).max()) + 1
    cases = [("intact", "intact", "", lambda rng: (vertices, triangles))]
    for size in (HOLE_SIZES[:3:2] if small else HOLE_SIZES):
        cases.append((f"hole{size}", "hole", f"{size} triangles",
                      lambda rng, s=size: cut_hole(rng, vertices, triangles, s)))
    cases.append(("flip1pct", "flip", "1% of the triangles",
                  lambda rng: flip_some(rng, vertices, triangles)))
    if not small:
        cases.append(("flipregion", "flip", "one region",
                      lambda rng: flip_region(rng, vertices, triangles)))
    for which in range(min(shells, 2)):
        cases.append((f"shell{which}", "shell", f"shell {which} of {shells}",
                      lambda rng, w=which: flip_shell(vertices, triangles, w)))
    for mode, count in ((("crack", 1), ("slit", 3)) if small else
                        (("crack", 1), ("slit", 1), ("crack", 3), ("slit", 3))):
        cases.append((f"{mode}{count}", "crack", f"{count} {mode}",
                      lambda rng, m=mode, c=count: split_edges(rng, vertices, triangles, c, m)))
    for count in ((1,) if small else (1, 3)):
        cases.append((f"sliver{count}", "sliver", f"{count} inserted",
                      lambda rng, c=count: split_edges(rng, vertices, triangles, c, "sliver")))
    for seed in range(1 if small else 3):
        cases.append((f"mixed{seed}", "mixed", None, lambda rng: mixed(rng, vertices, triangles)))
    return cases


def write_set(out, parts, small):
    os.makedirs(os.path.join(out, "parts"), exist_ok=True)
    os.makedirs(os.path.join(out, "cases"), exist_ok=True)
    listed = []
    for part, vertices, triangles in parts:
        truth = os.path.join(out, "parts", f"{part}.stl")
        write_stl(truth, vertices, triangles)
        for name, kind, detail, make in cases_of(part, vertices, triangles, small):
            case = f"{part}-{name}"
            rng = np.random.default_rng(zlib.crc32(case.encode()))
            made = make(rng)
            if kind == "mixed":
                made, detail = made
            if made is None:
                continue  # the part is too small for this damage
            path = os.path.join(out, "cases", f"{case}.stl")
            write_stl(path, *made)
            listed.append({"case": case, "part": part, "kind": kind, "detail": detail,
                           "input": path, "truth": truth, "facets": int(len(made[1]))})
    with open(os.path.join(out, "cases.json"), "w") as manifest:
        json.dump(listed, manifest, indent=1)
    return listed


def write_big(out, maker, facets, holes):
    """The timing case: a sphere of FACETS facets with HOLES holes of 1-40 triangles."""
    os.makedirs(os.path.join(out, "parts"), exist_ok=True)
    os.makedirs(os.path.join(out, "cases"), exist_ok=True)
    vertices, triangles = sphere(maker, facets, os.path.join(out, "parts"))
    truth = os.path.join(out, "parts", "sphere.stl")
    write_stl(truth, vertices, triangles)
    rng = np.random.default_rng(zlib.crc32(f"big-{facets}-{holes}".encode()))
    across = neighbours(triangles)
    removed = np.zeros(len(triangles), bool)
    touched = np.zeros(len(vertices), bool)
    made = 0
    while made < holes:
        seed = int(rng.integers(len(triangles)))
        patch = grow_patch(rng, across, seed, int(rng.integers(1, 41)))
        # Each hole apart from the others: no corner shared with a hole already cut.
        if patch is None or touched[triangles[patch]].any():
            continue
        removed[patch] = True
        touched[triangles[patch]] = True
        made += 1
    path = os.path.join(out, "cases", f"sphere{facets}-holes{holes}.stl")
    write_stl(path, vertices, triangles[~removed])
    listed = [{"case": f"sphere{facets}-holes{holes}", "part": "sphere", "kind": "hole",
               "detail": f"{holes} holes", "input": path, "truth": truth,
               "facets": int((~removed).sum())}]
    with open(os.path.join(out, "cases.json"), "w") as manifest:
        json.dump(listed, manifest, indent=1)
    return listed


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--stlio", default=os.path.join(ROOT, "build/release/tools/stlio"))
    parser.add_argument("--sphere-maker",
                        default=os.path.join(ROOT, "build/release/bench/sphere/stlio_make_sphere"))
    parser.add_argument("--out", default="/tmp/repair-set")
    parser.add_argument("--small", action="store_true",
                        help="the torus and the cube with a void only, fewer cases of each kind"
                             " (the CTest set)")
    parser.add_argument("--big", metavar="FACETS:HOLES")
    args = parser.parse_args()
    if args.big:
        facets, holes = (int(x) for x in args.big.split(":"))
        listed = write_big(args.out, args.sphere_maker, facets, holes)
    else:
        os.makedirs(args.out, exist_ok=True)
        parts = [] if args.small else packaged_parts(args.stlio)
        if not args.small:
            parts.append(("sphere", *sphere(args.sphere_maker, 20000, args.out)))
        parts.append(("torus", *(torus(24, 12) if args.small else torus())))
        parts.append(("cubevoid", *cube_with_void()))
        listed = write_set(args.out, parts, args.small)
    kinds = {}
    for case in listed:
        kinds[case["kind"]] = kinds.get(case["kind"], 0) + 1
    print(f"{args.out}: {len(listed)} cases ({', '.join(f'{k} {n}' for k, n in kinds.items())})")


if __name__ == "__main__":
    main()
