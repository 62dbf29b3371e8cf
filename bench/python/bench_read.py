#!/usr/bin/python3
"""stlio.read beside the Python STL readers, as users meet them: every read in a fresh Python
process of its own, pinned to one core, the readers in alternating order from round to round.

    PYTHONPATH=build/release/python bench/python/bench_read.py FILE.stl [ROUNDS] [CORE]

Prints each reader's median time of the read call (the interpreter's start and the imports of
the modules are not timed), its user and system time, and stlio.read's time against each reader
as the median of the per-round ratios, with their range. Readers whose module is missing
(python3-stl, python3-meshio, python3-open3d) are left out with a line saying so.
`STLIO_COMPARE=build/compare/bench/compare/stlio_compare` adds the library's own C++ import, in
a fresh process too (bench/run-comparison.sh builds it).
"""

import os
import resource
import statistics
import subprocess
import sys
import time


def read_stlio(path):
    import stlio
    return len(stlio.read(path).vertices)


def read_stlio_unmerged(path):
    import stlio
    return len(stlio.read(path, merge=False).vertices)


def read_numpy_stl(path):
    from stl import mesh
    return len(mesh.Mesh.from_file(path).vectors) * 3


def read_numpy_stl_merged(path):
    import numpy as np
    from stl import mesh
    corners = mesh.Mesh.from_file(path).vectors.reshape(-1, 3)
    vertices, triangles = np.unique(corners, axis=0, return_inverse=True)
    return len(vertices)


def read_meshio(path):
    import meshio
    return len(meshio.read(path).points)


def read_open3d(path):
    import open3d
    mesh = open3d.io.read_triangle_mesh(path)
    mesh.remove_duplicated_vertices()
    return len(mesh.vertices)


READERS = {
    "stlio.read": (read_stlio, "stlio"),
    "stlio.read merge=False": (read_stlio_unmerged, "stlio"),
    "numpy-stl": (read_numpy_stl, "stl"),
    "numpy-stl + np.unique": (read_numpy_stl_merged, "stl"),
    "meshio": (read_meshio, "meshio"),
    "open3d + remove_duplicated_vertices": (read_open3d, "open3d"),
}


def once(name, path):
    read, module = READERS[name]
    __import__(module)  # the module's own start is not the read's
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    vertices = read(path)
    wall = (time.perf_counter() - start) * 1e3
    after = resource.getrusage(resource.RUSAGE_SELF)
    print(f"{wall:.3f}\t{(after.ru_utime - before.ru_utime) * 1e3:.3f}\t"
          f"{(after.ru_stime - before.ru_stime) * 1e3:.3f}\t{vertices}")


def available(module):
    return subprocess.run([sys.executable, "-c", f"import {module}"],
                          capture_output=True).returncode == 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--once":
        once(sys.argv[2], sys.argv[3])
        return
    path = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    core = sys.argv[3] if len(sys.argv) > 3 else "1"
    names = [n for n, (_, module) in READERS.items() if available(module)]
    for name, (_, module) in READERS.items():
        if name not in names:
            print(f"{name}: left out, module {module} not installed")
    compare = os.environ.get("STLIO_COMPARE")
    if compare:
        names.append("C++ import")
    times = {name: [] for name in names}
    for round_ in range(rounds):
        for name in names if round_ % 2 == 0 else reversed(names):
            if name == "C++ import":
                command = [compare, "--reader", "libSTLIO", path]
            else:
                command = [sys.executable, __file__, "--once", name, path]
            out = subprocess.run(["taskset", "-c", core, *command], capture_output=True,
                                 text=True, check=True).stdout.split("\t")
            if name == "C++ import":
                out = out[1:]  # the reader's name comes first
            times[name].append(tuple(float(x) for x in out[:3]))
    print(f"{path}: {rounds} rounds, each read in a fresh process")
    print("| reader | median ms | user ms | system ms | stlio.read / reader (range) |")
    print("|---|---|---|---|---|")
    ours = [t[0] for t in times["stlio.read"]]
    for name, runs in times.items():
        wall = [t[0] for t in runs]
        ratios = [a / b for a, b in zip(ours, wall)]
        print(f"| {name} | {statistics.median(wall):.1f} | "
              f"{statistics.median(t[1] for t in runs):.1f} | "
              f"{statistics.median(t[2] for t in runs):.1f} | "
              f"{statistics.median(ratios):.3f} ({min(ratios):.3f}-{max(ratios):.3f}) |")


if __name__ == "__main__":
    main()
