"""stlio.write(): the tool's writers from Python, each file read back by numpy-stl or meshio and
by the module's own read, cavities kept, and every refusal made before anything is written."""

import os
import sys
import threading
import time

import numpy as np
import pytest

import stlio
from conftest import SAMPLE, SAMPLE_BINARY, binary_stl, grid_facets

FORMS = [("out.stl", False), ("ascii.stl", True), ("out.ply", False), ("out.obj", False),
         ("out.off", False)]


def peer_read(path):
    """Points and triangles as a real reader reads them: numpy-stl for STL, meshio otherwise."""
    if path.lower().endswith(".stl"):
        from stl import mesh
        corners = mesh.Mesh.from_file(path).vectors.reshape(-1, 3)
        return corners, np.arange(len(corners)).reshape(-1, 3)
    meshio = pytest.importorskip("meshio")
    read = meshio.read(path)
    return read.points, np.concatenate([c.data for c in read.cells if c.type == "triangle"])


def signed_volume(points, triangles):
    a, b, c = (np.asarray(points, dtype=np.float64)[triangles[:, k]] for k in range(3))
    return float(np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6.0)


def cube(low, high, inwards=False):
    """The 8 corners and 12 triangles of a box, facing outwards (or inwards)."""
    corners = np.array([[x, y, z] for z in (low, high) for y in (low, high) for x in (low, high)],
                       dtype=np.float64)
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    triangles = []
    for a, b, c, d in quads:
        triangles += [(a, b, c), (a, c, d)]
    triangles = np.array(triangles)
    return corners, triangles[:, ::-1] if inwards else triangles


def hollow_cube(void_inwards):
    outer_v, outer_t = cube(0, 10)
    inner_v, inner_t = cube(3, 7, inwards=void_inwards)
    return np.vstack([outer_v, inner_v]), np.vstack([outer_t, inner_t + len(outer_v)])


def files_in(folder):
    return sorted(os.listdir(folder))


@pytest.mark.parametrize("source", [SAMPLE, SAMPLE_BINARY])
@pytest.mark.parametrize("name,ascii", FORMS)
def test_round_trip_reads_back_the_same_mesh(tmp_path, source, name, ascii):
    mesh = stlio.read(source)
    measures = stlio.report(source)["mesh"]
    written = stlio.write(tmp_path / name, mesh, ascii=ascii)
    assert written.triangles == len(mesh.triangles)
    assert written.format == ("ASCII STL" if ascii else
                              {".stl": "binary STL", ".ply": "PLY", ".obj": "OBJ",
                               ".off": "OFF"}[os.path.splitext(name)[1]])
    points, triangles = peer_read(str(tmp_path / name))
    assert len(triangles) == len(mesh.triangles)
    # Written facing outwards, whichever way the importer stored the facets.
    assert signed_volume(points, triangles) == pytest.approx(measures["volume"], rel=1e-6)
    lower, upper = np.min(points, axis=0), np.max(points, axis=0)
    box = measures["boundingBox"]
    assert np.allclose(lower, box["min"], rtol=1e-6) and np.allclose(upper, box["max"], rtol=1e-6)
    if name.endswith(".stl"):
        again = stlio.read(tmp_path / name)
        assert len(again.triangles) == len(mesh.triangles)
        assert again.format == ("ascii" if ascii else "binary")
    assert files_in(tmp_path) == [name]


@pytest.mark.parametrize("void_inwards", [True, False], ids=["void-inwards", "void-outwards"])
@pytest.mark.parametrize("name,ascii", FORMS)
def test_a_cavity_keeps_its_side(tmp_path, void_inwards, name, ascii):
    vertices, triangles = hollow_cube(void_inwards)
    written = stlio.write(tmp_path / name, vertices, triangles, ascii=ascii)
    assert (written.shells, written.shells_turned, written.voids_turned) == (
        2, 0 if void_inwards else 1, 0 if void_inwards else 1)
    points, read = peer_read(str(tmp_path / name))
    assert signed_volume(points, read) == pytest.approx(936.0)


def test_a_mesh_read_from_a_hollow_file_is_written_hollow(tmp_path, write):
    vertices, triangles = hollow_cube(True)
    source = write("hollow.stl", binary_stl(vertices[triangles]))
    assert stlio.report(source)["mesh"]["volume"] == pytest.approx(936.0)
    stlio.write(tmp_path / "out.stl", stlio.read(source), ascii=True)
    assert signed_volume(*peer_read(str(tmp_path / "out.stl"))) == pytest.approx(936.0)


@pytest.mark.parametrize("bad", [(float("nan"), 0, 0), (0, float("inf"), 0), (0, 0, float("nan")),
                                 (0, 0, -float("inf")), (0, 0, 1e39)],
                         ids=["nan-x", "inf-y", "nan-z", "minus-inf-z", "beyond-float"])
@pytest.mark.parametrize("name", ["out.stl", "out.ply", "out.obj"])
def test_a_coordinate_that_is_not_finite_is_refused_with_nothing_written(tmp_path, bad, name):
    vertices, triangles = cube(0, 1)
    vertices[5] = bad
    with pytest.raises(ValueError, match=r"^vertex 5 is"):
        stlio.write(tmp_path / name, vertices, triangles)
    assert files_in(tmp_path) == []


def test_the_file_read_from_is_not_replaced_without_force(tmp_path, write):
    source = write("part.stl", open(SAMPLE, "rb").read())
    os.link(source, tmp_path / "second-name.stl")
    os.symlink(source, tmp_path / "link.stl")
    before = open(source, "rb").read()
    mesh = stlio.read(source)
    for target in (source, tmp_path / "second-name.stl", tmp_path / "link.stl"):
        with pytest.raises(FileExistsError, match="read from"):
            stlio.write(target, mesh)
    assert open(source, "rb").read() == before
    assert files_in(tmp_path) == ["link.stl", "part.stl", "second-name.stl"]
    written = stlio.write(tmp_path / "link.stl", mesh, force=True)
    assert written.replaced and written.file == source
    assert os.path.islink(tmp_path / "link.stl")
    assert stlio.read(source).format == "binary"


def test_a_read_only_target_is_refused_without_force(tmp_path):
    vertices, triangles = cube(0, 1)
    target = tmp_path / "locked.off"
    target.write_bytes(b"old")
    target.chmod(0o444)
    with pytest.raises(PermissionError, match="read-only"):
        stlio.write(target, vertices, triangles)
    assert target.read_bytes() == b"old"
    written = stlio.write(target, vertices, triangles, force=True)
    assert written.replaced
    assert (target.stat().st_mode & 0o777) == 0o444  # the mode stays
    assert len(peer_read(str(target))[1]) == 12


def test_a_folder_and_a_missing_folder_are_refused(tmp_path):
    vertices, triangles = cube(0, 1)
    (tmp_path / "folder.stl").mkdir()
    with pytest.raises(IsADirectoryError):
        stlio.write(tmp_path / "folder.stl", vertices, triangles)
    with pytest.raises(FileNotFoundError):
        stlio.write(tmp_path / "missing" / "out.stl", vertices, triangles)


@pytest.mark.parametrize("vertex_type", [np.float32, np.float64, np.int32])
@pytest.mark.parametrize("index_type", [np.int32, np.int64, np.uint32, np.uint16, np.uint64])
def test_arrays_of_any_real_and_integer_types_are_written(tmp_path, vertex_type, index_type):
    vertices, triangles = cube(0, 2)
    written = stlio.write(tmp_path / "out.ply", vertices.astype(vertex_type),
                          triangles.astype(index_type))
    assert (written.triangles, written.shells_turned) == (12, 0)
    assert signed_volume(*peer_read(str(tmp_path / "out.ply"))) == pytest.approx(8.0)


def test_non_contiguous_arrays_and_lists_are_written(tmp_path):
    vertices, triangles = cube(0, 2)
    wide = np.zeros((8, 6))
    wide[:, ::2] = vertices
    stlio.write(tmp_path / "a.obj", wide[:, ::2], np.asfortranarray(triangles))
    stlio.write(tmp_path / "b.obj", vertices.tolist(), triangles.tolist())
    assert (tmp_path / "a.obj").read_bytes() == (tmp_path / "b.obj").read_bytes()


GOOD_V, GOOD_T = cube(0, 1)
BAD_ARGUMENTS = [
    ("vertices 2 columns", (GOOD_V[:, :2], GOOD_T), {}, ValueError, r"shape \(V, 3\)"),
    ("vertices flat", (GOOD_V.ravel(), GOOD_T), {}, ValueError, r"shape \(V, 3\)"),
    ("triangles 4 columns", (GOOD_V, np.zeros((2, 4), int)), {}, ValueError, r"shape \(T, 3\)"),
    ("triangles flat", (GOOD_V, GOOD_T.ravel()), {}, ValueError, r"shape \(T, 3\)"),
    ("index too large", (GOOD_V, np.vstack([GOOD_T, [[0, 1, 8]]])), {}, ValueError,
     r"triangle 12 is \(0, 1, 8\)"),
    ("negative index", (GOOD_V, np.vstack([GOOD_T, [[0, -1, 2]]])), {}, ValueError,
     "triangle 12"),
    ("float indices", (GOOD_V, GOOD_T.astype(float)), {}, TypeError, "integers"),
    ("text vertices", (GOOD_V.astype(str), GOOD_T), {}, TypeError, "real numbers"),
    ("no triangles", (GOOD_V,), {}, TypeError, "vertices and triangles"),
    ("unknown format", (GOOD_V, GOOD_T), {"format": "3mf"}, ValueError, "unknown format"),
    ("formats disagree", (GOOD_V, GOOD_T), {"format": "ply"}, ValueError, "disagree"),
    ("title not text", (GOOD_V, GOOD_T), {"title": b"x"}, TypeError, "title"),
]


@pytest.mark.parametrize("arguments,options,error,words",
                         [case[1:] for case in BAD_ARGUMENTS], ids=[c[0] for c in BAD_ARGUMENTS])
def test_bad_arguments_are_refused_before_anything_is_written(tmp_path, arguments, options, error,
                                                              words):
    with pytest.raises(error, match=words):
        stlio.write(tmp_path / "out.stl", *arguments, **options)
    assert files_in(tmp_path) == []


def test_format_and_extension_rules(tmp_path):
    vertices, triangles = cube(0, 1)
    mesh = stlio.read(SAMPLE)
    with pytest.raises(TypeError, match="has its own"):
        stlio.write(tmp_path / "out.stl", mesh, triangles)
    with pytest.raises(ValueError, match="unknown extension"):
        stlio.write(tmp_path / "out.dat", vertices, triangles)
    with pytest.raises(ValueError, match="STL output only"):
        stlio.write(tmp_path / "out.ply", vertices, triangles, ascii=True)
    assert files_in(tmp_path) == []
    # A name without a known extension is written in the format given.
    assert stlio.write(tmp_path / "out.dat", vertices, triangles, format="off").format == "OFF"
    assert (tmp_path / "out.dat").read_bytes().startswith(b"OFF\n")
    # The title names the ASCII solid; a Mesh's own by default.
    stlio.write(tmp_path / "named.STL", mesh, ascii=True)
    assert stlio.read(tmp_path / "named.STL").title == mesh.title
    stlio.write(tmp_path / "titled.stl", vertices, triangles, ascii=True, title="lid")
    assert stlio.read(tmp_path / "titled.stl").title == "lid"


def test_an_existing_file_is_replaced_whole(tmp_path):
    vertices, triangles = cube(0, 1)
    target = tmp_path / "out.stl"
    target.write_bytes(b"x" * 100000)
    target.chmod(0o600)
    written = stlio.write(target, vertices, triangles)
    assert written.replaced and target.stat().st_size == 84 + 50 * 12
    assert (target.stat().st_mode & 0o777) == 0o600
    assert files_in(tmp_path) == ["out.stl"]


def test_the_write_lets_other_threads_run(tmp_path, write, monkeypatch):
    mesh = stlio.read(write("grid.stl", binary_stl(grid_facets(500, 1000))))
    inside, left = threading.Event(), threading.Event()
    core = stlio._stlio.write_file

    def traced(*arguments):
        inside.set()
        try:
            return core(*arguments)
        finally:
            left.set()

    monkeypatch.setattr(stlio._stlio, "write_file", traced)
    result = {}
    worker = threading.Thread(target=lambda: result.update(written=stlio.write(
        tmp_path / "grid.ply", mesh)))
    # No thread is made to give up the lock on a timer: the loop below runs only while the
    # compiled write has let go of it.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100)
    try:
        worker.start()
        inside.wait()
        steps = 0
        while not left.is_set():
            steps += 1
            time.sleep(0)
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert result["written"].triangles == 1_000_000
    assert steps > 100
