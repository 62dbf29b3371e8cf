"""stlio.repair(): damaged parts written as STL bytes, repaired from a path, a Mesh and arrays,
and the repaired mesh written and read back by numpy-stl: closed, facing outwards, with the
undamaged part's volume, and the report the tool's own."""

import json
import os
import subprocess

import numpy as np
import pytest

import stlio
from conftest import ascii_stl, binary_stl


def grid_cube(n, size=10.0, offset=(0.0, 0.0, 0.0)):
    """Corners (F x 3 x 3) of the cube [0, size]^3, each side an n x n grid, outwards."""
    h = size / n
    facets = []
    for a in range(3):
        for side in (0, 1):
            def point(u, v):
                p = [0.0, 0.0, 0.0]
                p[a] = side * size
                p[(a + 1) % 3] = u * h
                p[(a + 2) % 3] = v * h
                return [p[k] + offset[k] for k in range(3)]
            for u in range(n):
                for v in range(n):
                    p00, p10, p11, p01 = point(u, v), point(u + 1, v), point(u + 1, v + 1), \
                        point(u, v + 1)
                    if side:
                        facets += [[p00, p10, p11], [p00, p11, p01]]
                    else:
                        facets += [[p00, p11, p10], [p00, p01, p11]]
    return np.array(facets, dtype=np.float64)


def touching(corners, point):
    return (np.abs(corners - np.asarray(point)).sum(axis=2) == 0).any(axis=1)


def peer_volume(path):
    from stl import mesh
    read = mesh.Mesh.from_file(path)
    corners = read.vectors.astype(np.float64)
    a, b, c = corners[:, 0], corners[:, 1], corners[:, 2]
    return float(np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6.0), len(corners)


def flipped(corners):
    return corners[:, ::-1]


FINE = grid_cube(8)
CUBE = grid_cube(1)
DAMAGED = [
    ("one triangle missing", CUBE[1:], 1000.0, ("holes", "filled")),
    ("corner cap missing", FINE[~touching(FINE, (10, 10, 10))], 1000.0, ("holes", "filled")),
    ("hole not planar", FINE[~touching(FINE, (10, 5, 10))], 1000.0, ("holes", "filled")),
    ("flipped face", np.concatenate([CUBE[:3], flipped(CUBE[3:4]), CUBE[4:]]), 1000.0,
     ("winding", "trianglesFlipped")),
    ("flipped shell", np.concatenate([CUBE, flipped(grid_cube(1, 2.0, (20, 20, 20)))]), 1008.0,
     ("orientation", "shellsTurned")),
]


@pytest.mark.parametrize("name,corners,volume,step", DAMAGED, ids=[d[0] for d in DAMAGED])
def test_damaged_part_is_repaired_closed_with_its_volume(tmp_path, name, corners, volume, step):
    pytest.importorskip("stl")
    path = tmp_path / "damaged.stl"
    path.write_bytes(ascii_stl(corners))
    repaired, done = stlio.repair(path)
    assert done["changed"] or done["steps"]["orientation"]["shellsTurned"] > 0
    assert done["steps"][step[0]][step[1]] > 0
    for figure in ("openEdges", "nonManifoldEdges", "inconsistentEdges"):
        assert done["after"][figure] <= done["before"][figure]
    assert done["after"]["closed"] and done["after"]["consistent"]
    assert done["after"]["volume"] == pytest.approx(volume, rel=0.01)
    assert len(repaired.triangles) == done["after"]["triangles"]
    assert repaired.path == os.fspath(path)
    written = stlio.write(tmp_path / "fixed.stl", repaired)
    assert written.shells_turned == 0  # already facing outwards
    peer, triangles = peer_volume(str(tmp_path / "fixed.stl"))
    assert peer == pytest.approx(volume, rel=0.01)
    assert triangles == len(repaired.triangles)


def test_the_report_is_the_tools(tmp_path):
    path = tmp_path / "damaged.stl"
    path.write_bytes(binary_stl(CUBE[2:]))
    _, done = stlio.repair(path)
    tool = os.environ.get("STLIO_TOOL")
    if not tool:
        pytest.skip("STLIO_TOOL is not set")
    run = subprocess.run([tool, "--json", "--repair", str(path)], capture_output=True, check=True)
    assert json.loads(run.stdout)["files"][0]["repair"] == done


def test_arrays_and_a_mesh_repair_alike_and_an_intact_mesh_keeps_its_triangles(tmp_path):
    path = tmp_path / "intact.stl"
    path.write_bytes(ascii_stl(FINE))
    mesh = stlio.read(path)
    repaired, done = stlio.repair(mesh)
    assert not done["changed"]
    assert done["before"] == done["after"]
    assert np.array_equal(repaired.triangles, mesh.triangles)
    assert np.array_equal(repaired.vertices, mesh.vertices)
    # The arrays given are not changed, and the repaired ones are the repair's own.
    vertices = np.array(mesh.vertices)
    triangles = np.array(mesh.triangles[1:], dtype=np.int64)
    kept = triangles.copy()
    fixed, done = stlio.repair(vertices, triangles)
    assert np.array_equal(triangles, kept)
    assert done["steps"]["holes"]["filled"] == 1 and done["after"]["closed"]
    assert fixed.triangles.dtype == np.uint32 and fixed.vertices.dtype == np.float32
    fixed.triangles[0, 0] = fixed.triangles[0, 1]  # writable, and its own
    assert triangles.shape == (len(mesh.triangles) - 1, 3)


def test_options_and_bad_arguments(tmp_path):
    path = tmp_path / "open.stl"
    top = (np.abs(FINE[:, :, 2] - 10) == 0).all(axis=1)
    path.write_bytes(ascii_stl(FINE[~top]))
    _, beyond = stlio.repair(path, max_hole_edges=31)
    assert beyond["steps"]["holes"]["largeFilled"] == 1 and beyond["after"]["closed"]
    _, filled = stlio.repair(path, max_hole_edges=32)
    assert filled["steps"]["holes"]["largeFilled"] == 0 and filled["after"]["closed"]
    fragment = np.concatenate([CUBE, [[[30, 30, 30], [31, 30, 30], [30, 31, 30]]]])
    (tmp_path / "fragment.stl").write_bytes(ascii_stl(fragment))
    _, cleaned = stlio.repair(tmp_path / "fragment.stl", remove_fragments=2)
    assert cleaned["steps"]["fragments"]["shellsRemoved"] == 1 and cleaned["after"]["closed"]
    with pytest.raises(ValueError):
        stlio.repair(path, max_hole_edges=2)
    with pytest.raises(ValueError):
        stlio.repair(path, crack_tolerance=-1.0)
    with pytest.raises(TypeError):
        stlio.repair(path, remove_fragments=1.5)
    with pytest.raises(TypeError):
        stlio.repair(np.zeros((3, 3)))
    with pytest.raises(ValueError):
        stlio.repair(np.zeros((3, 3)), np.array([[0, 1, 5]]))
    with pytest.raises(stlio.StlOpenError):
        stlio.repair(tmp_path / "missing.stl")


def test_collapsed_triangles_of_arrays_go_first():
    vertices = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=np.float64)
    triangles = np.array([[0, 2, 1], [0, 1, 3], [1, 2, 3], [0, 3, 2], [0, 0, 1]])
    fixed, done = stlio.repair(vertices, triangles)
    assert done["steps"]["degenerate"]["collapsed"] == 1
    assert done["before"]["triangles"] == 5 and done["after"]["triangles"] == 4
    assert done["after"]["closed"] and done["after"]["volume"] == pytest.approx(1 / 6)
    assert len(fixed.triangles) == 4
