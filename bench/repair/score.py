#!/usr/bin/python3
"""Scores repaired meshes against the undamaged parts, with the benchmark's own checker
(meshcheck.py) on what numpy-stl reads. A case is repaired when its output is closed, manifold,
consistently wound, facing outwards and of the part's volume within 1%; made worse when it has
more open or non-manifold edges than its damaged input, or its volume's sign turned wrong; an
intact part must come out with the same triangles.

Usage: bench/repair/score.py SET OUTPUTS   (SET/cases.json, OUTPUTS/CASE.stl)
Prints one line per case that is not repaired or is made worse, then the table of kinds.
"""

import json
import os
import sys
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshcheck  # noqa: E402

KINDS = ("intact", "hole", "flip", "shell", "crack", "sliver", "mixed")


class Scorer:
    """The censuses of the truths and the damaged inputs, made once for every tool."""

    def __init__(self, cases):
        self.cases = cases
        self._census = {}

    def census(self, path):
        if path not in self._census:
            self._census[path] = meshcheck.Census(read(path))
        return self._census[path]

    def score(self, case, output):
        """{repaired, worse, unchanged (intact cases), why} of one output file."""
        truth, damaged = self.census(case["truth"]), self.census(case["input"])
        try:
            made = meshcheck.Census(read(output))
        except Exception as error:  # a missing or unreadable output
            return {"repaired": False, "worse": True, "unchanged": False,
                    "why": f"no output ({type(error).__name__})"}
        repaired, worse, why = meshcheck.verdict(truth, damaged, made)
        # Kept beside the score, which a closed surface passes with them: zero-area
        # triangles the part itself does not have.
        result = {"repaired": repaired, "worse": worse, "why": why, "census": made,
                  "slivers": max(0, made.zero_area - truth.zero_area), "facets": made.facets}
        if case["kind"] == "intact":
            result["unchanged"] = made.same_triangles(truth)
            if not result["unchanged"]:
                result["why"] = (why + "; " if why else "") + \
                    f"triangles changed ({truth.facets} -> {made.facets})"
        return result


def read(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return meshcheck.read_stl(path)


def load_cases(set_folder):
    with open(os.path.join(set_folder, "cases.json")) as manifest:
        return json.load(manifest)


def summary(cases, results):
    """Per kind: cases, repaired, worse, and for intact parts how many came out unchanged."""
    rows = {}
    for case, result in zip(cases, results):
        row = rows.setdefault(case["kind"], {"cases": 0, "repaired": 0, "worse": 0, "unchanged": 0})
        row["cases"] += 1
        row["repaired"] += result["repaired"]
        row["worse"] += result["worse"]
        row["unchanged"] += result.get("unchanged", False)
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    cases = load_cases(sys.argv[1])
    scorer = Scorer(cases)
    results = [scorer.score(c, os.path.join(sys.argv[2], c["case"] + ".stl")) for c in cases]
    for case, result in zip(cases, results):
        if not result["repaired"] or result["worse"] or result.get("unchanged") is False:
            print(f"{case['case']}: {'WORSE ' if result['worse'] else ''}{result['why']}")
    print("| kind | cases | repaired | made worse |")
    print("|---|---|---|---|")
    rows = summary(cases, results)
    for kind in KINDS:
        if kind in rows:
            r = rows[kind]
            print(f"| {kind} | {r['cases']} | {100 * r['repaired'] / r['cases']:.1f}% "
                  f"| {100 * r['worse'] / r['cases']:.1f}% |")


if __name__ == "__main__":
    main()
