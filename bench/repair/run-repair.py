#!/usr/bin/python3
"""The repair benchmark: `stlio --repair` beside admesh (all its fixes) and stlio_cgal_repair
over the damaged set of make_damaged.py, each tool a fresh process per case, pinned to one core,
the tools taking turns case by case in an order that alternates over the cases and rounds.
Scores the last round's outputs with score.py and prints, per damage kind and tool: repaired %,
made worse %, and the kind's time (median over the rounds of the sum of its cases' wall times);
then the whole set's time and each tool's per-round ratio to admesh (median and range), user
and system time apart. --big adds the
timing case: a sphere of FACETS facets with HOLES holes, stlio against admesh.

Usage: bench/repair/run-repair.py [--tools stlio,admesh,cgal] [--rounds 3] [--core 2]
           [--set /tmp/repair-set] [--big 1000000:100] [--big-rounds 5] [--stlio PATH]
       bench/repair/run-repair.py --check [--stlio PATH]
--check is the CTest run: a small set through stlio alone, exit 1 if any case is made worse or
an intact part comes out changed, 77 (skipped) when the tool has no --repair; first it checks
the checker, which must pass every truth and fail every damaged input but the closed ones.
Tools: stlio, admesh, cgal, and copy (the input copied: the floor, and a stand-in for stlio).
"""

import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import score  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SKIPPED = 77
CPU_LIMIT = 300  # seconds of CPU time a tool may take on one case


def commands(args):
    """Each tool's command for one case, from its input and output paths."""
    return {
        "stlio": lambda i, o: [args.stlio, "--repair", i, "-o", o],
        "admesh": lambda i, o: ["admesh", "-b", o, i],
        "cgal": lambda i, o: [args.cgal, i, o],
        "copy": lambda i, o: ["cp", i, o],
    }


def stlio_repairs(stlio):
    try:
        done = subprocess.run([stlio, "--help"], capture_output=True, text=True)
    except OSError:
        return False
    return "--repair" in done.stdout


def run_once(command, core):
    """Wall, user and system seconds and the exit status of one fresh process on `core`; a
    process that spins past the CPU limit is killed and counts as failed."""
    def pin():
        os.sched_setaffinity(0, {core})
        resource.setrlimit(resource.RLIMIT_CPU, (CPU_LIMIT, CPU_LIMIT))

    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=pin)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime, usage.ru_stime, os.waitstatus_to_exitcode(status)


def run_rounds(cases, tools, command_of, rounds, core, out):
    """times[tool][round][case] = (wall, user, system, status); outputs in out/TOOL/. The tools
    take turns case by case, their order turned from one case and one round to the next, so
    that each round's totals span the same stretch of a shared machine's load."""
    times = {tool: [] for tool in tools}
    for r in range(rounds):
        for tool in tools:
            folder = os.path.join(out, tool)
            shutil.rmtree(folder, ignore_errors=True)
            os.makedirs(folder)
            times[tool].append({})
        for n, case in enumerate(cases):
            turn = (r + n) % len(tools)
            for tool in tools[turn:] + tools[:turn]:
                output = os.path.join(out, tool, case["case"] + ".stl")
                times[tool][r][case["case"]] = run_once(
                    command_of[tool](case["input"], output), core)
    return times


def median_range(values):
    return statistics.median(values), min(values), max(values)


def kind_table(cases, tools, results, times):
    """One row a kind, one cell a tool: repaired %, made worse %, the kind's time."""
    kinds = [k for k in score.KINDS if any(c["kind"] == k for c in cases)]
    lines = ["| kind | cases | " + " | ".join(f"{t}: repaired, worse, time" for t in tools) + " |",
             "|---|---|" + "---|" * len(tools)]
    for kind in kinds + ["all"]:
        chosen = [i for i, c in enumerate(cases) if kind in ("all", c["kind"])]
        cells = []
        for tool in tools:
            picked = [results[tool][i] for i in chosen]
            repaired = sum(p["repaired"] for p in picked)
            worse = sum(p["worse"] for p in picked)
            seconds = statistics.median(
                sum(round_[cases[i]["case"]][0] for i in chosen) for round_ in times[tool])
            notes = []
            if kind == "intact":
                notes.append(f"{sum(p.get('unchanged', False) for p in picked)} unchanged")
            slivered = sum(1 for p in picked if p.get("slivers"))
            if slivered:
                notes.append(f"{slivered} keep slivers")
            note = f" ({', '.join(notes)})" if notes else ""
            cells.append(f"{100 * repaired / len(picked):.1f}%{note}, "
                         f"{100 * worse / len(picked):.1f}%, {seconds:.2f} s")
        lines.append(f"| {kind} | {len(chosen)} | " + " | ".join(cells) + " |")
    return lines


def time_lines(cases, tools, times, against="admesh"):
    lines = []
    for tool in tools:
        walls = [sum(v[0] for v in r.values()) for r in times[tool]]
        users = [sum(v[1] for v in r.values()) for r in times[tool]]
        systems = [sum(v[2] for v in r.values()) for r in times[tool]]
        line = (f"{tool}: {statistics.median(walls):.3f} s (user {statistics.median(users):.3f},"
                f" system {statistics.median(systems):.3f}) over {len(cases)} cases,"
                f" {len(walls)} rounds")
        if against in times and tool != against:
            ratios = [w / sum(v[0] for v in a.values()) for w, a in zip(walls, times[against])]
            line += " ; against %s %.2f (%.2f-%.2f)" % (against, *median_range(ratios))
        failed = sum(1 for v in times[tool][-1].values() if v[3] != 0)
        if failed:
            line += f" ; {failed} exits not 0"
        lines.append(line)
    return lines


def generate(set_folder, *extra, stlio=None, maker=None):
    command = [sys.executable, os.path.join(HERE, "make_damaged.py"), "--out", set_folder, *extra]
    if stlio:
        command += ["--stlio", stlio]
    if maker:
        command += ["--sphere-maker", maker]
    subprocess.run(command, check=True, stdout=sys.stderr)
    return score.load_cases(set_folder)


def score_all(cases, tools, out):
    scorer = score.Scorer(cases)
    return {t: [scorer.score(c, os.path.join(out, t, c["case"] + ".stl")) for c in cases]
            for t in tools}


def shortfalls(cases, tools, results):
    lines = []
    for tool in tools:
        for case, result in zip(cases, results[tool]):
            if not result["repaired"] or result["worse"] or result.get("unchanged") is False:
                lines.append(f"{tool} {case['case']}: {'WORSE ' if result['worse'] else ''}"
                             f"{result['why']}")
    return lines


def checker_sees_damage(cases):
    """The checker's own test on the small set: every truth passes as its own repair, and every
    damaged input but the intact parts and the closed slivers fails."""
    scorer = score.Scorer(cases)
    wrong = []
    for case in cases:
        truth = scorer.score(case, case["truth"])
        as_is = scorer.score(case, case["input"])
        if not truth["repaired"] or truth["worse"] or \
                as_is["repaired"] != (case["kind"] in ("intact", "sliver")):
            wrong.append(f"{case['case']}: the checker takes the truth for "
                         f"'{truth['why']}' and the input for '{as_is['why']}'")
    return wrong


def stlio_claims(cases, results, args, scratch):
    """Where stlio's own --json account of a repair (its census after) disagrees with the
    checker's on the timed output: run again, untimed, with --json."""
    lines = []
    for case, result in zip(cases, results):
        output = os.path.join(scratch, case["case"] + ".stl")
        done = subprocess.run([args.stlio, "--repair", "--json", case["input"], "-o", output],
                              capture_output=True)
        try:
            after = json.loads(done.stdout)["files"][0]["repair"]["after"]
        except (ValueError, KeyError, IndexError, TypeError):
            lines.append(f"{case['case']}: no repair report")
            continue
        census = result.get("census")
        if census is None:
            continue
        claimed = (after["openEdges"], after["nonManifoldEdges"], after["consistent"])
        seen = (census.open_edges, census.nonmanifold_edges, census.consistent)
        if claimed != seen:
            lines.append(f"{case['case']}: stlio says open {claimed[0]}, non-manifold "
                         f"{claimed[1]}, consistent {claimed[2]}; the checker finds {seen[0]}, "
                         f"{seen[1]}, {seen[2]}")
    return lines


def check(args):
    """The CTest run."""
    with tempfile.TemporaryDirectory(prefix="stlio-repair-check-") as scratch:
        cases = generate(os.path.join(scratch, "set"), "--small")
        wrong = checker_sees_damage(cases)
        if wrong:
            print("\n".join(wrong))
            return 1
        if not stlio_repairs(args.stlio):
            print(f"{args.stlio} has no --repair: skipped")
            return SKIPPED
        out = os.path.join(scratch, "out")
        run_rounds(cases, ["stlio"], commands(args), 1, os.sched_getaffinity(0).pop(), out)
        results = score_all(cases, ["stlio"], out)["stlio"]
    bad = 0
    for case, result in zip(cases, results):
        if result["worse"] or result.get("unchanged") is False:
            bad += 1
            print(f"{case['case']}: {result['why']}")
    print(f"{len(cases)} cases through stlio --repair, {bad} made worse or intact parts changed")
    return 1 if bad else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tools", default="stlio,admesh,cgal")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--set", default="/tmp/repair-set")
    parser.add_argument("--big", default="1000000:100", help="FACETS:HOLES, or 'none'")
    parser.add_argument("--big-rounds", type=int, default=5)
    parser.add_argument("--big-tools", default="stlio,admesh")
    parser.add_argument("--stlio", default=os.path.join(ROOT, "build/release/tools/stlio"))
    parser.add_argument("--cgal",
                        default=os.path.join(ROOT, "build/release/bench/repair/stlio_cgal_repair"))
    parser.add_argument("--sphere-maker",
                        default=os.path.join(ROOT, "build/release/bench/sphere/stlio_make_sphere"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    if args.check:
        return check(args)

    tools = args.tools.split(",")
    if "stlio" in tools and not stlio_repairs(args.stlio):
        print(f"{args.stlio} has no --repair: left out", file=sys.stderr)
        tools.remove("stlio")
    cases = generate(args.set, stlio=args.stlio, maker=args.sphere_maker)
    out = os.path.join(args.set, "out")
    times = run_rounds(cases, tools, commands(args), args.rounds, args.core, out)
    results = score_all(cases, tools, out)
    os.makedirs(os.path.join(out, "stlio-json"), exist_ok=True)
    report = ["## The damaged set", ""] + kind_table(cases, tools, results, times) + [""] + \
        time_lines(cases, tools, times) + ["", "Not repaired or made worse:"] + \
        shortfalls(cases, tools, results)

    if args.big != "none":
        big_tools = [t for t in args.big_tools.split(",") if t in tools or t == "admesh"]
        big_set = os.path.join(args.set, "big")
        big = generate(big_set, "--big", args.big, maker=args.sphere_maker)
        big_out = os.path.join(big_set, "out")
        big_times = run_rounds(big, big_tools, commands(args), args.big_rounds, args.core, big_out)
        big_results = score_all(big, big_tools, big_out)
        report += ["", f"## {big[0]['case']}", ""] + time_lines(big, big_tools, big_times) + \
            [f"{t}: {'repaired' if r[0]['repaired'] else 'not repaired'}"
             f"{', WORSE' if r[0]['worse'] else ''} {r[0]['why']}"
             for t, r in big_results.items()]
    if "stlio" in tools:
        report += ["", "Where stlio's --json account of its repair differs from the checker:"] + \
            stlio_claims(cases, results["stlio"], args, os.path.join(out, "stlio-json"))
    print("\n".join(report))
    with open(os.path.join(args.set, "report.md"), "w") as saved:
        saved.write("\n".join(report) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
