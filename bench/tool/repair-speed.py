#!/usr/bin/python3
"""repair-speed.py --stlio STLIO --sphere MAKE_SPHERE [--facets N] [--holes H] [--rounds R]
[FILE ...]: the whole-process time of `stlio --repair -o` against admesh's repair
(`admesh --fill-holes --normal-directions -b`), each in a fresh process pinned to one core
(taskset -c 1), in alternating rounds: on a UV sphere of N facets with H holes punched (the facets
around H random vertices and their neighbours removed, read and written with numpy-stl), and on
the FILEs given, summed. Prints the median of the per-round ratios of stlio to admesh with their
range, user and system time apart. Exits 77 (skipped) without admesh or numpy-stl."""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile


def timed(command):
    """User and system seconds of one run of `command`, output discarded."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["taskset", "-c", "1"] + command, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def punch_holes(source, target, holes):
    import numpy as np
    from stl import mesh
    part = mesh.Mesh.from_file(source)
    corners = part.vectors.reshape(-1, 3)
    _, inverse = np.unique(corners.view(np.dtype((np.void, 12))).ravel(), return_inverse=True)
    triangles = inverse.reshape(-1, 3)
    rng = np.random.default_rng(1)
    centres = rng.choice(triangles.max() + 1, holes, replace=False)
    ring = np.unique(triangles[np.isin(triangles, centres).any(axis=1)])
    gone = np.isin(triangles, ring).any(axis=1)
    mesh.Mesh(part.data[~gone].copy()).save(target)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--stlio", required=True)
    parser.add_argument("--sphere", required=True, help="the stlio_make_sphere program")
    parser.add_argument("--facets", type=int, default=1000000)
    parser.add_argument("--holes", type=int, default=100)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    if not shutil.which("admesh"):
        print("admesh is not installed", file=sys.stderr)
        return 77
    try:
        import stl  # noqa: F401
    except ImportError:
        print("numpy-stl is not installed", file=sys.stderr)
        return 77
    with tempfile.TemporaryDirectory() as scratch:
        whole = os.path.join(scratch, "sphere.stl")
        holed = os.path.join(scratch, "sphere-holes.stl")
        subprocess.run([args.sphere, str(args.facets), whole], check=True,
                       stdout=subprocess.DEVNULL)
        punch_holes(whole, holed, args.holes)
        out = os.path.join(scratch, "out.stl")
        sets = [(f"sphere {args.facets} facets, {args.holes} holes", [holed])]
        if args.files:
            sets.append((f"{len(args.files)} files", args.files))
        for name, files in sets:
            ratios = {"user": [], "system": [], "total": []}
            figures = {"stlio": [], "admesh": []}
            for _ in range(args.rounds):
                ours = [0.0, 0.0]
                theirs = [0.0, 0.0]
                for f in files:
                    u, s = timed([args.stlio, "-q", "--repair", f, "-o", out])
                    ours[0] += u
                    ours[1] += s
                    u, s = timed(["admesh", "--fill-holes", "--normal-directions", "-b", out, f])
                    theirs[0] += u
                    theirs[1] += s
                figures["stlio"].append(ours)
                figures["admesh"].append(theirs)
                ratios["user"].append(ours[0] / max(theirs[0], 1e-9))
                ratios["system"].append(ours[1] / max(theirs[1], 1e-9))
                ratios["total"].append(sum(ours) / max(sum(theirs), 1e-9))
            print(name)
            for who, runs in figures.items():
                print(f"  {who:7} user {statistics.median(r[0] for r in runs):.3f} s, "
                      f"system {statistics.median(r[1] for r in runs):.3f} s (median)")
            for kind, values in ratios.items():
                print(f"  stlio/admesh {kind:6} {statistics.median(values):.2f} "
                      f"({min(values):.2f} .. {max(values):.2f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
