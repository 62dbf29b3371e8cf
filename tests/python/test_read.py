"""stlio.read: the arrays, the module's errors and its arguments."""

import errno
import math
import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import stlio
from conftest import (SAMPLE, SAMPLE_BINARY, TETRAHEDRON, ascii_stl, binary_stl, grid_facets,
                      library_import, packaged_stl_files)


def test_sample_gives_the_bracket_as_arrays():
    mesh = stlio.read(SAMPLE)
    assert (mesh.vertices.shape, mesh.triangles.shape) == ((280, 3), (572, 3))
    assert (mesh.vertices.dtype, mesh.triangles.dtype) == (np.float32, np.uint32)
    assert mesh.faces is mesh.triangles
    assert (mesh.format, mesh.title) == ("ascii", "bracket")
    assert mesh.log[-1] == f"Importing ASCII STL file {SAMPLE}"
    binary = stlio.read(SAMPLE_BINARY)
    assert binary.format == "binary"
    assert binary.title == "L-shaped mounting bracket, 60 x 40 x 50 mm, four 6.6 mm holes"


@pytest.mark.parametrize("path", [SAMPLE, SAMPLE_BINARY] + packaged_stl_files())
@pytest.mark.parametrize("options", [(), ("--no-merge",), ("--keep-duplicates",)])
def test_arrays_equal_the_library_import(path, options):
    expected = library_import(path, *options)
    keywords = {"merge": "--no-merge" not in options,
                "remove_duplicates": "--keep-duplicates" not in options}
    if expected is None:
        with pytest.raises(stlio.StlError):
            stlio.read(path, **keywords)
        return
    mesh = stlio.read(path, **keywords)
    np.testing.assert_array_equal(mesh.vertices, expected[0])
    np.testing.assert_array_equal(mesh.triangles, expected[1].astype(np.uint32))


def test_merged_mesh_agrees_with_numpy_stl():
    mesh_module = pytest.importorskip("stl.mesh")
    theirs = mesh_module.Mesh.from_file(SAMPLE).vectors.reshape(-1, 3)
    ours = stlio.read(SAMPLE, tolerance=0)
    assert len(np.unique(theirs, axis=0)) == len(ours.vertices)
    # Every facet they read is one of ours, corner for corner.
    facets = {tuple(map(tuple, ours.vertices[t])) for t in ours.triangles}
    for facet in mesh_module.Mesh.from_file(SAMPLE).vectors:
        assert tuple(map(tuple, facet)) in facets


@pytest.mark.parametrize("as_path", [str, os.fsencode, pathlib.Path])
def test_path_may_be_str_bytes_or_pathlike(as_path):
    assert len(stlio.read(as_path(SAMPLE)).triangles) == 572


def test_a_name_that_is_not_utf8_opens_that_file(tmp_path):
    name = os.fsencode(tmp_path) + b"/part-\xff.stl"
    with open(SAMPLE, "rb") as sample, open(name, "wb") as copy:
        copy.write(sample.read())
    mesh = stlio.read(name)
    assert len(mesh.triangles) == 572
    assert mesh.path == os.fsdecode(name) and mesh.log[-1].endswith(mesh.path)
    assert stlio.report(name)["outcome"] == "complete"
    with pytest.raises(stlio.StlOpenError) as raised:
        stlio.read(name + b".gone")
    assert raised.value.path == os.fsdecode(name + b".gone")


@pytest.mark.parametrize("as_path", [str, os.fsencode, pathlib.Path])
@pytest.mark.parametrize("call", [stlio.read, stlio.report])
def test_a_name_with_a_zero_byte_is_refused_as_open_refuses_it(as_path, call):
    # The part before the zero names the sample: nothing of it may be imported.
    name = as_path(SAMPLE + "\0.broken")
    with pytest.raises(ValueError, match="embedded null byte") as raised:
        call(name)
    assert not isinstance(raised.value, stlio.StlError)
    with pytest.raises(ValueError, match="embedded null byte"):
        open(name, "rb")


def test_options_reach_the_import(write):
    # Two copies of a facet, the second shifted by 1e-4, and one exact duplicate.
    shifted = np.asarray(TETRAHEDRON[0], dtype=np.float32) + np.float32(1e-4)
    path = write("options.stl", binary_stl(TETRAHEDRON + [TETRAHEDRON[0], shifted]))
    assert stlio.read(path).triangles.shape == (5, 3)
    assert stlio.read(path, tolerance=1e-3).triangles.shape == (4, 3)
    assert stlio.read(path, remove_duplicates=False).triangles.shape == (6, 3)
    unmerged = stlio.read(path, merge=False)
    assert unmerged.vertices.shape == (18, 3)
    assert not any("wantMergeVertices" in line for line in unmerged.log)


def test_a_million_facets(write):
    facets = grid_facets(500, 1000)
    path = write("grid.stl", binary_stl(facets))
    mesh = stlio.read(path)
    assert mesh.triangles.shape == (1_000_000, 3)
    assert mesh.vertices.shape == (501 * 1001, 3)
    # The triangles name the corners the file wrote, in file order.
    np.testing.assert_array_equal(mesh.vertices[mesh.triangles[[0, -1]]], facets[[0, -1]])


BAD_FILES = [
    # name, bytes (None: a folder), exception class, importer code, text in the message
    ("missing.stl", "missing", stlio.StlOpenError, 3, "STL file does not exist."),
    ("folder.stl", None, stlio.StlOpenError, 1, "Initialization error."),
    ("short.stl", b"solid x\n", stlio.StlOpenError, 1, "Initialization error."),
    ("text.stl", b"just some text, not STL at all\n" * 4, stlio.StlOpenError, 4, "not an STL"),
    ("cut-binary.stl", binary_stl(TETRAHEDRON)[:-10], stlio.StlOpenError, 4, "not an STL"),
    ("no-vertex.stl", b"solid x\n facet normal 0 0 0\n  outer loop\n   vertices 0 0 0\n" * 3,
     stlio.StlDataError, 0, "malformed ASCII STL data (Found 0 vertices and 3 triangles)"),
    # The first thing wrong, not the last line the reader wrote about it.
    ("no-outer.stl", ascii_stl(TETRAHEDRON).replace(b"outer loop", b"inner loop", 1),
     stlio.StlDataError, 0, 'malformed ASCII STL data at line 3 (expected "outer")'),
    # A header count past what the mesh's int holds, in a sparse file of the size it announces.
    ("huge.stl", "huge", stlio.StlDataError, 0, "too large"),
]


@pytest.mark.parametrize("name, data, error, code, text", BAD_FILES, ids=[b[0] for b in BAD_FILES])
def test_refusals_raise_with_the_importer_code(tmp_path, name, data, error, code, text):
    path = tmp_path / name
    if data is None:
        path.mkdir()
    elif data == "huge":
        facets = 715_827_883
        path.write_bytes(binary_stl(TETRAHEDRON, count=facets))
        os.truncate(path, 84 + 50 * facets)
    elif data != "missing":
        path.write_bytes(data)
    with pytest.raises(error) as raised:
        stlio.read(path)
    failure = raised.value
    assert isinstance(failure, stlio.StlError)
    assert isinstance(failure, OSError if error is stlio.StlOpenError else ValueError)
    assert (failure.code, failure.path) == (code, str(path))
    assert text in str(failure)
    assert failure.log[0] == "STLImport option 'wantMergeVertices' is true"
    if code == 3:
        assert failure.errno == errno.ENOENT


def test_an_import_out_of_memory_raises_memory_error(tmp_path):
    # 20 million facets want 720 MB of corners at once; the process may map 256 MB more than it
    # has when it starts the read.
    path = tmp_path / "huge.stl"
    path.write_bytes(binary_stl([], count=20_000_000))
    os.truncate(path, 84 + 50 * 20_000_000)
    script = ("import resource, sys, stlio\n"
              "size = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()\n"
              "resource.setrlimit(resource.RLIMIT_AS, (size + (256 << 20),) * 2)\n"
              "try:\n"
              "    stlio.read(sys.argv[1])\n"
              "except MemoryError as e:\n"
              "    print(type(e).__name__, e)\n")
    done = subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True,
                          encoding="utf-8")
    assert done.stdout == f"MemoryError {path}: out of memory\n", done.stderr


BAD_ARGUMENTS = [
    ({"tolerance": -1.0}, ValueError),
    ({"tolerance": math.nan}, ValueError),
    ({"tolerance": math.inf}, ValueError),
    ({"tolerance": 1e39}, ValueError),
    ({"tolerance": 1e-3, "merge": False}, ValueError),
    ({"tolerance": "1e-3"}, TypeError),
]


@pytest.mark.parametrize("keywords, error", BAD_ARGUMENTS)
def test_bad_arguments_raise_before_any_import(keywords, error):
    # The file does not exist: an import would raise StlOpenError instead.
    with pytest.raises(error) as raised:
        stlio.read("no-such-file.stl", **keywords)
    assert not isinstance(raised.value, stlio.StlError)


def test_help_and_version():
    assert stlio.__version__.count(".") == 2
    assert "tolerance" in stlio.read.__doc__ and "StlOpenError" in stlio.read.__doc__
