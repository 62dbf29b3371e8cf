"""Fixtures of the Python module's tests: STL bytes written as the tests need them, the packaged
STL files of other projects, and the library's own import of a file for comparison."""

import os
import struct
import subprocess

import numpy as np
import pytest

SOURCE_DIR = os.environ.get("STLIO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(SOURCE_DIR, "examples", "bracket.stl")
SAMPLE_BINARY = os.path.join(SOURCE_DIR, "examples", "bracket-binary.stl")
DATA_PACKAGES = ("assimp-testmodels", "openscad-testing-data")


def binary_stl(corners, title=b"test part", normals=None, count=None):
    """Binary STL bytes of the facets in `corners` (F x 3 x 3); `count` overrides the header's."""
    corners = np.asarray(corners, dtype="<f4").reshape(-1, 3, 3)
    facets = len(corners)
    records = np.zeros(facets, dtype=[("n", "<f4", 3), ("v", "<f4", (3, 3)), ("a", "<u2")])
    records["v"] = corners
    if normals is not None:
        records["n"] = normals
    head = title.ljust(80, b" ")[:80] + struct.pack("<I", facets if count is None else count)
    return head + records.tobytes()


def ascii_stl(corners, name="test part"):
    """ASCII STL text of the facets in `corners`, numbers as %.9g."""
    lines = [f"solid {name}"]
    for facet in np.asarray(corners, dtype=np.float64).reshape(-1, 3, 3):
        lines += ["  facet normal 0 0 0", "    outer loop"]
        lines += [f"      vertex {x:.9g} {y:.9g} {z:.9g}" for x, y, z in facet]
        lines += ["    endloop", "  endfacet"]
    lines.append(f"endsolid {name}")
    return ("\n".join(lines) + "\n").encode()


def grid_facets(rows, columns):
    """A flat grid of 2 * rows * columns facets, each corner written in every facet using it."""
    y, x = np.mgrid[0:rows, 0:columns].astype(np.float32)
    p00 = np.stack([x, y, np.zeros_like(x)], axis=-1).reshape(-1, 3)
    p10 = p00 + np.float32([1, 0, 0])
    p01 = p00 + np.float32([0, 1, 0])
    p11 = p00 + np.float32([1, 1, 0])
    lower = np.stack([p00, p10, p11], axis=1)
    upper = np.stack([p00, p11, p01], axis=1)
    return np.concatenate([lower, upper])


TETRAHEDRON = [
    [[0, 0, 0], [0, 1, 0], [1, 0, 0]],
    [[0, 0, 0], [1, 0, 0], [0, 0, 1]],
    [[0, 0, 0], [0, 0, 1], [0, 1, 0]],
    [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
]


@pytest.fixture
def write(tmp_path):
    """write(name, data) puts the bytes in a file of the test's own folder and returns its path."""

    def put(name, data):
        path = tmp_path / name
        path.write_bytes(data)
        return str(path)

    return put


def packaged_stl_files():
    try:
        listed = subprocess.run(["dpkg-query", "-L", *DATA_PACKAGES], capture_output=True,
                                encoding="utf-8", errors="surrogateescape").stdout.splitlines()
    except FileNotFoundError:
        return []
    return sorted(p for p in listed if p.lower().endswith(".stl") and os.path.isfile(p))


def library_import(path, *options):
    """The cleaned mesh of the library's own import (mesh_dump), or None without a model."""
    done = subprocess.run([os.environ["STLIO_MESH_DUMP"], path, *options], capture_output=True)
    if done.returncode != 0:
        return None
    vertices, triangles = struct.unpack_from("<ii", done.stdout)
    floats = np.frombuffer(done.stdout, dtype=np.float32, count=3 * vertices, offset=8)
    ints = np.frombuffer(done.stdout, dtype=np.int32, count=3 * triangles,
                         offset=8 + 12 * vertices)
    return floats.reshape(-1, 3), ints.reshape(-1, 3)
