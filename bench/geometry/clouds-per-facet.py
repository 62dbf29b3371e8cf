#!/usr/bin/python3
"""clouds-per-facet.py --build BUILD [--side M] [--spacing S] [--facets N] [--rounds R]
[--runs K] [--cpu C]: the whole-process time of an import of the dense clouds (M^3 facets, corners
S apart; bench/geometry) against one of the UV sphere of N facets, per facet: each file imported by
stlio_import_only in a fresh process pinned to one core (taskset -c C), in alternating rounds of K
runs each. Prints the median of the per-round ratios of the clouds' time per facet to the
sphere's with their range, and each file's median user and system time apart. Against another
build of the geometry library, run it with LD_LIBRARY_PATH set to that build's folder."""

import argparse
import os
import resource
import statistics
import subprocess
import tempfile


def timed(command, cpu):
    """User and system seconds of one run of `command`, output discarded."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["taskset", "-c", str(cpu)] + command, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", required=True, help="the build folder (build/release)")
    parser.add_argument("--side", type=int, default=40)
    parser.add_argument("--spacing", default="1.2e-5")
    parser.add_argument("--facets", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=1)
    args = parser.parse_args()
    importer = os.path.join(args.build, "bench/tool/stlio_import_only")
    with tempfile.TemporaryDirectory() as folder:
        clouds = os.path.join(folder, "clouds.stl")
        sphere = os.path.join(folder, "sphere.stl")
        subprocess.run([os.path.join(args.build, "bench/geometry/stlio_make_clouds"),
                        str(args.side), args.spacing, clouds], stdout=subprocess.DEVNULL,
                       check=True)
        subprocess.run([os.path.join(args.build, "bench/sphere/stlio_make_sphere"),
                        str(args.facets), sphere], stdout=subprocess.DEVNULL, check=True)
        files = {"clouds": (clouds, args.side ** 3), "sphere": (sphere, args.facets)}
        times = {name: [] for name in files}
        timed([importer, clouds], args.cpu)  # warm-up
        for r in range(args.rounds):
            for name in (["clouds", "sphere"] if r % 2 == 0 else ["sphere", "clouds"]):
                runs = [timed([importer, files[name][0]], args.cpu) for _ in range(args.runs)]
                times[name].append((statistics.mean(u for u, _ in runs),
                                    statistics.mean(s for _, s in runs)))
    per_facet = {name: [(u + s) / files[name][1] for u, s in times[name]] for name in files}
    ratios = [c / s for c, s in zip(per_facet["clouds"], per_facet["sphere"])]
    for name in files:
        user = statistics.median(u for u, _ in times[name]) * 1000
        system = statistics.median(s for _, s in times[name]) * 1000
        print(f"{name}: {files[name][1]} facets, user {user:.2f} ms, system {system:.2f} ms")
    print(f"time per facet, clouds / sphere: median {statistics.median(ratios):.2f}, "
          f"range {min(ratios):.2f}-{max(ratios):.2f} ({args.rounds} rounds of {args.runs})")


if __name__ == "__main__":
    main()
