"""The model's lifetime behind the arrays, and imports on several threads."""

import ctypes
import gc
import threading

import numpy as np

import stlio
from conftest import TETRAHEDRON, binary_stl, grid_facets


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


_mallinfo2 = ctypes.CDLL(None).mallinfo2
_mallinfo2.restype = MallInfo2


def allocated_bytes():
    """What the C heap has handed out and not yet been given back, whatever it keeps for reuse."""
    info = _mallinfo2()
    return info.uordblks + info.hblkhd


def test_one_array_keeps_the_model_and_the_last_frees_it(write):
    path = write("grid.stl", binary_stl(grid_facets(500, 1000)))
    mesh = stlio.read(path)
    expected = mesh.triangles.copy()
    triangles = mesh.triangles
    del mesh
    gc.collect()
    np.testing.assert_array_equal(triangles, expected)  # the storage is still the model's
    before = allocated_bytes()
    del triangles
    gc.collect()
    # The model held about 18 MB: 501,501 vertices and a million triangles.
    assert before - allocated_bytes() > 10_000_000


def test_a_thousand_reads_hold_no_memory(write):
    path = write("grid.stl", binary_stl(grid_facets(20, 50)))
    for _ in range(50):
        stlio.read(path)
    before = allocated_bytes()
    for _ in range(1000):
        mesh = stlio.read(path)
        assert mesh.triangles.shape == (2000, 3)
    del mesh
    gc.collect()
    # A model of this file holds about 36 kB: a leak of each would show as 36 MB.
    assert allocated_bytes() - before < 4_000_000


def test_the_import_lets_other_threads_run(write):
    path = write("grid.stl", binary_stl(grid_facets(1000, 1000)))
    done = threading.Event()
    result = {}

    def importing():
        result["mesh"] = stlio.read(path)
        done.set()

    worker = threading.Thread(target=importing)
    worker.start()
    steps = 0
    while not done.is_set():
        steps += 1  # runs only while the import has let go of the interpreter's lock
    worker.join()
    assert result["mesh"].triangles.shape == (2_000_000, 3)
    assert steps > 1000


def test_threads_with_different_options_keep_their_own(write):
    shifted = np.asarray(TETRAHEDRON[0], dtype=np.float32) + np.float32(1e-4)
    path = write("options.stl", binary_stl(TETRAHEDRON + [TETRAHEDRON[0], shifted]))
    cases = [({}, 5), ({"tolerance": 1e-3}, 4), ({"remove_duplicates": False}, 6),
             ({"merge": False}, 6)]
    failures = []

    def run(keywords, triangles):
        for _ in range(40):
            mesh = stlio.read(path, **keywords)
            if len(mesh.triangles) != triangles or not mesh.log[-1].endswith(path):
                failures.append((keywords, len(mesh.triangles), mesh.log))

    threads = [threading.Thread(target=run, args=case) for case in cases * 2]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
