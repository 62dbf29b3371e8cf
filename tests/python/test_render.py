"""stlio.render() and Mesh._repr_png_(): the tool's picture of a mesh from Python, the same pixels
as `stlio --png` draws, its defects marked, and bad sizes refused before anything is drawn."""

import os
import subprocess
import threading

import numpy as np
import pytest

import stlio
from conftest import SAMPLE, SAMPLE_BINARY, binary_stl
from png_reader import read_png

RED = np.array([0xE6, 0x19, 0x19])


def cube_facets(drop=None):
    """The corners of a 10 mm cube's 12 facets, outwards; `drop` leaves out one of them."""
    points = np.array([[x, y, z] for z in (0, 10) for y in (0, 10) for x in (0, 10)], dtype="<f4")
    triangles = [(0, 2, 3), (0, 3, 1), (4, 5, 7), (4, 7, 6), (0, 1, 5), (0, 5, 4),
                 (2, 6, 7), (2, 7, 3), (0, 4, 6), (0, 6, 2), (1, 3, 7), (1, 7, 5)]
    if drop is not None:
        del triangles[drop]
    return points[np.array(triangles)]


def reddish(pixels):
    """Opaque pixels near the red of edges used by one triangle."""
    opaque = pixels[..., 3] == 255
    near = np.abs(pixels[..., :3].astype(int) - RED).max(axis=2) <= 40
    return int((opaque & near).sum())


@pytest.fixture
def cubes(tmp_path):
    closed, holed = tmp_path / "closed.stl", tmp_path / "holed.stl"
    closed.write_bytes(binary_stl(cube_facets()))
    holed.write_bytes(binary_stl(cube_facets(drop=2)))
    return closed, holed


def test_render_is_the_tools_picture(tmp_path, cubes):
    for source in (*cubes, SAMPLE):
        png = tmp_path / "tool.png"
        subprocess.run([os.environ["STLIO_TOOL"], "-q", "--png", str(png), "--png-size", "160x120",
                        str(source)], check=True, stdout=subprocess.DEVNULL)
        picture = stlio.render(source, (160, 120))
        assert picture.shape == (120, 160, 4) and picture.dtype == np.uint8
        assert np.array_equal(picture, read_png(png.read_bytes()))
        # A mesh read first draws the same.
        assert np.array_equal(stlio.render(stlio.read(source), size=(160, 120)), picture)


def test_defects_are_marked_and_a_sound_part_has_none(cubes):
    closed, holed = cubes
    sound = stlio.render(closed)
    broken = stlio.render(holed)
    assert sound.shape == (256, 256, 4)
    assert reddish(sound) == 0
    assert reddish(broken) > 100
    # Transparent around the part; no legend at the bottom left of the sound one.
    assert sound[0, 0, 3] == 0 and sound[-1, 0, 3] == 0 and broken[-1, 2, 3] > 0
    assert reddish(stlio.render(holed, legend=False)) > 0
    assert stlio.render(holed, legend=False)[-1, 2, 3] == 0


def test_a_binary_part_is_drawn_as_its_ascii_twin():
    # The binary reader stores a well-made part facing inwards; the picture knows it.
    binary = stlio.read(SAMPLE_BINARY)
    assert np.array_equal(stlio.render(binary, 128), stlio.render(SAMPLE, 128))
    assert np.array_equal(read_png(binary._repr_png_()), stlio.render(SAMPLE))


def test_repr_png_is_a_png_of_the_picture(cubes):
    mesh = stlio.read(cubes[1])
    png = mesh._repr_png_()
    assert isinstance(png, bytes)
    assert np.array_equal(read_png(png), stlio.render(mesh))


def test_pictures_drawn_on_threads_are_the_same(cubes):
    first = stlio.render(SAMPLE, 200)
    results = [None] * 4

    def draw(i):
        results[i] = stlio.render(SAMPLE, 200)
    threads = [threading.Thread(target=draw, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(np.array_equal(r, first) for r in results)


@pytest.mark.parametrize("size,error", [
    (0, ValueError), (8193, ValueError), ((10, 0), ValueError), (-3, ValueError),
    (True, TypeError), (2.5, TypeError), ((1, 2, 3), TypeError), ("256", TypeError),
])
def test_bad_sizes_are_refused(size, error):
    with pytest.raises(error):
        stlio.render(SAMPLE, size)


def test_a_path_that_fails_raises_as_read_does(tmp_path):
    with pytest.raises(stlio.StlOpenError):
        stlio.render(tmp_path / "missing.stl")
