#!/usr/bin/python3
"""Every complete STL file given (by default the STL files of the packages assimp-testmodels and
openscad-testing-data) written by `stlio --json -o` in all five forms (binary STL, ASCII STL,
PLY, OBJ, OFF) and each written file read back by a peer (numpy-stl for STL, meshio for the
others) and, for STL, by `stlio --json` itself. Each read must give the report's triangle count,
its box and its signed volume: the part's volume, cavities counted negative, where the report
gives one (the writers turn every closed shell the way its nesting asks), and otherwise the
signed volume of the file's own facets where no shell was turned. The importer stores a binary
file's facets clockwise about their normals, so its re-import of a written binary STL reports
the negated signed volume; an ASCII one is stored as written.

Usage: bench/tool/write-readback.py [--stlio PATH] [--jobs N] [FILE|FOLDER ...]
Prints one line per mismatch and a summary: files, forms, reads, mismatches; exits 1 on any
mismatch, and 77 (skipped) when there is no file to write or no numpy-stl or meshio to read. STLIO (or --stlio) names the tool; the default is build/release/tools/stlio.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PACKAGES = ("assimp-testmodels", "openscad-testing-data")
FORMS = [("binary STL", "binary.stl", []), ("ASCII STL", "ascii.stl", ["--ascii"]),
         ("PLY", "mesh.ply", []), ("OBJ", "mesh.obj", []), ("OFF", "mesh.off", [])]
# The written text holds each float's shortest decimal, which a reader into doubles takes for a
# value within half a float step of the float: sums of terms are compared relative to the sum of
# the terms' sizes.
RELATIVE = 1e-6


def packaged_files():
    listed = subprocess.run(["dpkg-query", "-L", *PACKAGES], capture_output=True,
                            encoding="utf-8", errors="surrogateescape").stdout.splitlines()
    return sorted(p for p in listed if p.lower().endswith(".stl") and os.path.isfile(p))


def inputs(arguments):
    if not arguments:
        return packaged_files()
    found = []
    for argument in arguments:
        if os.path.isdir(argument):
            for folder, _, names in os.walk(argument):
                found += [os.path.join(folder, n) for n in names if n.lower().endswith(".stl")]
        else:
            found.append(argument)
    return sorted(found)


def run_stlio(stlio, *arguments):
    done = subprocess.run([stlio, "--json", *arguments], capture_output=True)
    return json.loads(done.stdout)["files"][0]


def peer_read(path):
    """Points and triangles as a real reader reads them."""
    if path.lower().endswith(".stl"):
        from stl import mesh
        corners = mesh.Mesh.from_file(path).vectors.reshape(-1, 3)
        return corners.astype(np.float64), np.arange(len(corners)).reshape(-1, 3)
    import meshio
    read = meshio.read(path)
    blocks = [c.data for c in read.cells if c.type == "triangle"]
    triangles = np.concatenate(blocks) if blocks else np.zeros((0, 3), int)
    return np.asarray(read.points, dtype=np.float64), triangles


def measures(points, triangles):
    """Triangles, box, signed volume and the sum of the volume terms' sizes."""
    a, b, c = (points[triangles[:, k]] for k in range(3))
    terms = np.einsum("ij,ij->i", a, np.cross(b, c)) / 6.0
    used = points[np.unique(triangles)] if len(triangles) else np.zeros((1, 3))
    return len(triangles), used.min(axis=0), used.max(axis=0), float(terms.sum()), \
        float(np.abs(terms).sum())


def close(a, b, scale):
    return abs(a - b) <= RELATIVE * scale + 1e-12


def expected_volume(report):
    """The signed volume the written file must have, or None where the report cannot say."""
    mesh = report["mesh"]
    if mesh.get("volume") is not None:
        return mesh["volume"]
    if report["output"]["shellsTurned"] == 0:
        # Shells no nesting turns are written as the file has them: a binary file whose facets
        # mostly have a normal was stored turned, and is written turned back, unless it has closed
        # shells that needed no turn (its normals run against its corners: stored as read).
        closed = [shell for shell in mesh.get("shells", [])
                  if shell["closed"] and shell["orientation"]["consistent"]]
        turned = stored_inwards(report) and not closed
        return -mesh["signedVolume"] if turned else mesh["signedVolume"]
    return None


def stored_inwards(report):
    """Whether the import stored the file's facets turned (clockwise about their normals)."""
    facets = report.get("trianglesRead", 0)
    return report.get("format") == "binary" and 2 * report.get("zeroNormalFacets", 0) < facets


def check_file(stlio, path, work):
    """(forms written, reads, mismatches, volumes unchecked) for one input; None when the input
    gives no complete model."""
    first = run_stlio(stlio, path)
    if first["outcome"] != "complete":
        return None
    mismatches, notes, reads, unchecked = [], [], 0, 0
    volumes = []  # the peer's signed volume of each form, which must agree
    want_box = np.array(first["mesh"]["boundingBox"]["min"]), \
        np.array(first["mesh"]["boundingBox"]["max"])
    want_triangles = first["mesh"]["triangles"]
    extent = float(np.max(np.abs(np.concatenate(want_box)))) or 1.0
    for form, name, options in FORMS:
        target = os.path.join(work, name)
        report = run_stlio(stlio, *options, "-o", target, path)
        output = report.get("output", {})
        if not output.get("written"):
            mismatches.append(f"{path} {form}: not written: {output.get('error')}")
            continue
        want_volume = expected_volume(report)
        unchecked += want_volume is None
        count, lower, upper, volume, scale = measures(*peer_read(target))
        reads += 1
        volumes.append((form, volume, scale))
        problems = []
        if count != want_triangles:
            problems.append(f"{count} triangles, not {want_triangles}")
        if not (np.allclose(lower, want_box[0], rtol=0, atol=RELATIVE * extent) and
                np.allclose(upper, want_box[1], rtol=0, atol=RELATIVE * extent)):
            problems.append(f"box {lower.tolist()} .. {upper.tolist()}")
        if want_volume is not None and not close(volume, want_volume, scale):
            problems.append(f"signed volume {volume!r}, not {want_volume!r}")
        if problems:
            mismatches.append(f"{path} {form} (peer): " + "; ".join(problems))
        if name.endswith(".stl"):
            again = run_stlio(stlio, target)
            reads += 1
            problems = []
            if again["outcome"] != "complete":
                problems.append(f"{again['outcome']}: {again.get('error')}")
            else:
                mesh = again["mesh"]
                if mesh["triangles"] != want_triangles:
                    problems.append(f"{mesh['triangles']} triangles, not {want_triangles}")
                box = mesh["boundingBox"]
                if not (np.allclose(box["min"], want_box[0], rtol=0, atol=RELATIVE * extent) and
                        np.allclose(box["max"], want_box[1], rtol=0, atol=RELATIVE * extent)):
                    problems.append(f"box {box['min']} .. {box['max']}")
                stored = -volume if form == "binary STL" else volume
                if not close(mesh["signedVolume"], stored, scale):
                    problems.append(f"signed volume {mesh['signedVolume']!r}, not {stored!r}")
                # A facet written with a zero normal (no area) is stored as read, the others
                # turned clockwise: such a file re-imports with inconsistent winding and no
                # volume, though its signed volume is the same.
                want = first["mesh"].get("volume")
                if want is not None and again.get("zeroNormalFacets", 0) > 0 and \
                        mesh.get("volume") is None:
                    notes.append(f"{path} {form} (stlio): no volume claimed: "
                                 f"{again['zeroNormalFacets']} facets with a zero normal")
                elif want is not None and not close(mesh.get("volume") or float("nan"), want,
                                                    scale):
                    problems.append(f"volume {mesh.get('volume')!r}, not {want!r}")
            if problems:
                mismatches.append(f"{path} {form} (stlio): " + "; ".join(problems))
        os.unlink(target)
    for form, volume, scale in volumes[1:]:
        if not close(volume, volumes[0][1], scale):
            mismatches.append(f"{path} {form} (peer): signed volume {volume!r}, the "
                              f"{volumes[0][0]} file's {volumes[0][1]!r}")
    return len(FORMS), reads, mismatches, unchecked, notes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--stlio", default=os.environ.get(
        "STLIO", os.path.join(ROOT, "build", "release", "tools", "stlio")))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("files", nargs="*")
    arguments = parser.parse_args()
    files = inputs(arguments.files)
    if not files:
        print("write-readback: no STL files (install assimp-testmodels or openscad-testing-data, "
              "or name files)")
        return 77
    try:
        import meshio  # noqa: F401
        import stl  # noqa: F401
    except ImportError as missing:
        print(f"write-readback: no peer reader: {missing}")
        return 77
    with tempfile.TemporaryDirectory(prefix="stlio-readback-") as work:
        def one(indexed):
            index, path = indexed
            folder = os.path.join(work, str(index))
            os.mkdir(folder)
            return path, check_file(arguments.stlio, path, folder)

        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            results = list(pool.map(one, enumerate(files)))
    complete = [(path, r) for path, r in results if r is not None]
    forms = sum(r[0] for _, r in complete)
    reads = sum(r[1] for _, r in complete)
    unchecked = sum(r[3] for _, r in complete)
    mismatches = [line for _, r in complete for line in r[2]]
    notes = [line for _, r in complete for line in r[4]]
    for line in notes:
        print("note:", line)
    for line in mismatches:
        print(line)
    print(f"{len(files)} files, {len(complete)} complete; {forms} files written, {reads} read back; "
          f"{len(mismatches)} mismatches, {len(notes)} notes; {unchecked} written files whose "
          "signed volume the report cannot give (open shells beside turned ones), checked "
          "against the other forms")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
