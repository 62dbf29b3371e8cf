"""Fast STL import with vertex merging, as NumPy arrays, and the ``stlio`` tool's writers.

``stlio.read(path)`` imports one ASCII or binary STL file through libSTLIO: the triangles are
read, vertices within a tolerance merged and duplicate triangles removed, as a CAD host's import
does, and the mesh comes back as NumPy arrays over the imported model's own storage.
``stlio.write(path, mesh)`` writes a :class:`Mesh` (or vertex and triangle arrays) as STL, PLY,
OBJ or OFF as ``stlio -o`` does: whole or not at all, each closed shell facing the way its
nesting asks, nothing that is not finite, and never over the file the mesh was read from unless
``force=True``. ``stlio.repair(path_or_mesh)`` repairs a mesh as ``stlio --repair`` does:
cracks and holes closed, the winding made consistent, each closed shell facing outwards, and
never a step that makes the mesh worse.
"""

import errno
import json
import math
import os
import stat

import numpy as np

from . import _stlio
from ._version import __version__

__all__ = ["Mesh", "Written", "StlError", "StlOpenError", "StlDataError", "read", "report",
           "render", "write", "repair", "__version__"]


class StlError(Exception):
    """An STL file that gave no complete model, told as the ``stlio`` tool tells it.

    ``outcome`` is the tool's word for it (``"not opened"``, ``"malformed"``, ``"too large"``),
    ``reason`` what went wrong in words and ``hint`` what the file would have needed (``""`` when
    there is nothing to add), both the texts of the tool's JSON ``error``; ``code`` is the
    importer's error number (0 where it gave none, as for malformed data), ``message`` its text
    for that number, ``path`` the file and ``log`` the importer's lines. Once the file was
    classified as STL, ``format``, ``title`` and ``triangles_read`` and ``vertices_read`` (the
    facets whose three corners the reader stored, and those corners) are as for a
    :class:`Mesh` and the tool's report; ``None`` before. ``str()`` of it is the tool's failure
    line without its leading ``stlio: ``.
    """

    def __init__(self, text, *, code=0, message="", path=None, log=(), reason="", hint="",
                 outcome=None, format=None, title=None, triangles_read=None,
                 vertices_read=None):
        super().__init__(text)
        self.code = code
        self.message = message
        self.path = path
        self.log = list(log)
        self.reason = reason
        self.hint = hint
        self.outcome = outcome
        self.format = format
        self.title = title
        self.triangles_read = triangles_read
        self.vertices_read = vertices_read

    def __str__(self):
        return self.args[0]


class StlOpenError(StlError, OSError):
    """The file could not be opened or classified as STL: missing, unreadable, too short or
    not STL. Also an ``OSError``, as for any file that cannot be opened."""


class StlDataError(StlError, ValueError):
    """The file opened as STL but its data is malformed, or its counts exceed what the
    importer can hold. Also a ``ValueError``."""


class Mesh:
    """An imported triangle mesh.

    ``vertices`` is a V x 3 float32 array, ``triangles`` (alias ``faces``) a T x 3 uint32 array
    of vertex indices; both view the imported model's storage, which lives as long as either
    array does. ``format`` is ``"binary"`` or ``"ascii"``, ``title`` the name on an ASCII file's
    ``solid`` line or a binary file's title as the tool's report gives it (its ``header``: bytes
    that do not print written as ``\\xNN``), ``log`` the importer's lines.
    """

    __slots__ = ("vertices", "triangles", "format", "title", "log", "path", "_stored_inwards")

    def __init__(self, vertices, triangles, format, title, log, path, stored_inwards=False):
        self.vertices = vertices
        self.triangles = triangles
        self.format = format
        self.title = title
        self.log = log
        self.path = path
        # The binary reader stores a facet clockwise about its file's normal: a well-made part
        # then faces inwards, and its picture is drawn the other way round.
        self._stored_inwards = bool(stored_inwards)

    @property
    def faces(self):
        """The triangles, under the name other mesh libraries give them."""
        return self.triangles

    def __repr__(self):
        return (f"<stlio.Mesh {self.format} {self.title!r}: {len(self.vertices)} vertices, "
                f"{len(self.triangles)} triangles>")

    def _repr_png_(self):
        """The mesh as Jupyter shows it: the tool's 256 x 256 picture, as PNG bytes."""
        vertices, triangles = _picture_arrays(self.vertices, self.triangles)
        return _stlio.render_mesh(vertices, triangles, 256, 256, True, True,
                                  self._stored_inwards)


def _file_name(path):
    """The name `path` gives, as the bytes the system takes and as the ``str`` the module's
    objects carry, with a zero byte refused as ``open()`` refuses it."""
    name = os.fspath(path)
    encoded = os.fsencode(name)
    if b"\0" in encoded:
        raise ValueError("embedded null byte")
    return encoded, os.fsdecode(name)


def _failure(name, result):
    """The exception for an import that gave no complete model, from what the import told."""
    outcome, reason, code = result["outcome"], result["reason"], result["code"]
    if outcome == "internal error":
        if reason == "out of memory":
            return MemoryError(f"{name}: {reason}")
        return RuntimeError(f"{name}: {reason}")
    # The tool's failure line, without its "stlio: ".
    text = f"{name}: {reason}"
    if outcome != "not opened":
        text += ", the model has no product"
    if code:
        text += f" (error {code}: {result['message']})" if result["message"] else f" (error {code})"
    if result["hint"]:
        text += f"; {result['hint']}"
    kind = StlOpenError if outcome == "not opened" else StlDataError
    failure = kind(text, code=code, message=result["message"], path=name, log=result["log"],
                   reason=reason, hint=result["hint"], outcome=outcome,
                   format=result.get("format"), title=result.get("title"),
                   triangles_read=result.get("triangles_read"),
                   vertices_read=result.get("vertices_read"))
    if kind is StlOpenError:
        if code == 3:  # STL_ERR_NO_FILE: the name is empty or no such file exists
            failure.errno, failure.strerror = errno.ENOENT, os.strerror(errno.ENOENT)
        failure.filename = name
    return failure


def _check_tolerance(merge, tolerance):
    if tolerance is None:
        return 1e-5
    if not merge:
        raise ValueError("tolerance is given, but merge=False merges no vertices")
    if isinstance(tolerance, bool) or not isinstance(tolerance, (int, float)):
        raise TypeError(f"tolerance must be a number, not {type(tolerance).__name__}")
    if not math.isfinite(tolerance) or tolerance < 0:
        raise ValueError(f"tolerance must be a finite number of 0 or more, not {tolerance!r}")
    if tolerance > 3.4028234663852886e38:
        raise ValueError(f"tolerance {tolerance!r} is beyond the largest float")
    return float(tolerance)


def read(path, *, merge=True, tolerance=None, remove_duplicates=True):
    """Imports one STL file (ASCII or binary) and returns its cleaned mesh as a :class:`Mesh`.

    ``path`` is a ``str``, ``bytes`` or ``os.PathLike``: a ``str`` is encoded as ``os.fsencode``
    does and ``bytes`` are the name as they are, UTF-8 or not; a name with a zero byte raises
    ``ValueError``, as ``open()`` does. The file is opened once and imported as the ``stlio`` tool
    imports it. With ``merge`` (the default), vertices closer than ``tolerance`` (default 1e-5, in
    the file's units) are merged into the first of them; ``merge=False`` only compacts the mesh,
    and then no tolerance may be given. With ``remove_duplicates`` (the default), triangles that
    repeat an earlier one (in any corner order) are removed.

    The import releases the interpreter's lock, so threads import in parallel.

    Raises :class:`StlOpenError` (an ``OSError``) when the file cannot be opened or is not STL,
    :class:`StlDataError` (a ``ValueError``) when its data is malformed or too large, each with
    the tool's reason for it,
    ``MemoryError`` when the import runs out of memory, and ``ValueError`` or ``TypeError`` for
    bad arguments, before any import.
    """
    tolerance = _check_tolerance(merge, tolerance)
    encoded, name = _file_name(path)
    result = _stlio.read_file(encoded, bool(merge), tolerance, bool(remove_duplicates))
    if result["outcome"] != "complete":
        raise _failure(name, result)
    return Mesh(result["vertices"], result["triangles"], result["format"], result["title"],
                result["log"], name, result["stored_inwards"])


def report(path, *, merge=True, tolerance=None, remove_duplicates=True, tree=False):
    """The ``stlio`` tool's report of one file, as a ``dict``: the members and values of a file
    object of ``stlio --json`` (``path``, ``outcome``, ``exitStatus``, ``log``, ``format``,
    ``mesh`` with its box, area, volume, edges and shells, ``cleanup``, ``warnings``, ...), from
    the tool's own analysis. With ``tree``, the model tree too.

    A file that gives no complete model is reported, not raised: its ``outcome`` and ``error``
    say why. ``path`` is taken as by :func:`read`, and bad arguments raise ``ValueError`` or
    ``TypeError`` before any import, as for :func:`read`.
    """
    tolerance = _check_tolerance(merge, tolerance)
    encoded, _ = _file_name(path)
    return json.loads(_stlio.report_file(encoded, bool(merge), tolerance, bool(remove_duplicates),
                                         bool(tree)))


class Written:
    """What :func:`write` wrote: ``path`` as given, ``file`` the file written (the file a link
    names, where ``path`` is a link), ``format`` (``"binary STL"``, ``"ASCII STL"``, ``"PLY"``,
    ``"OBJ"``, ``"OFF"``, as in the tool's report), ``triangles``, ``replaced`` (a file was there),
    and the shells: ``shells`` in all, ``shells_turned`` (closed, consistently wound shells wound
    the wrong way for how they nest, written turned), of them ``voids_turned``, and
    ``shells_as_given`` (open or inconsistently wound, written as given).
    """

    __slots__ = ("path", "file", "format", "triangles", "replaced", "shells", "shells_turned",
                 "voids_turned", "shells_as_given")

    def __init__(self, **members):
        for name in self.__slots__:
            setattr(self, name, members[name])

    def __repr__(self):
        return (f"<stlio.Written {self.format} {self.path!r}: {self.triangles} triangles, "
                f"{self.shells_turned} of {self.shells} shells turned>")


_FORMAT_NAMES = {"stl": "binary STL", "ply": "PLY", "obj": "OBJ", "off": "OFF"}
_INT32_MAX = 2**31 - 1


def _format_of(encoded, format, ascii):
    """The format's extension ("stl", "ply", "obj", "off") from `format` or the name's."""
    named = None
    if format is not None:
        if not isinstance(format, str):
            raise TypeError(f"format must be a str, not {type(format).__name__}")
        named = format.lower().lstrip(".")
        if named not in _FORMAT_NAMES:
            raise ValueError(f"unknown format {format!r}: give 'stl', 'ply', 'obj' or 'off'")
    extension = os.path.splitext(encoded)[1].lower().lstrip(b".").decode("latin-1")
    by_name = extension if extension in _FORMAT_NAMES else None
    if named and by_name and named != by_name:
        raise ValueError(f"the name ends .{by_name} and format is {format!r}: they disagree")
    chosen = named or by_name
    if chosen is None:
        raise ValueError("unknown extension: name a .stl, .ply, .obj or .off file, or give format")
    if ascii and chosen != "stl":
        raise ValueError("ascii=True is for STL output only")
    return chosen


def _shaped_arrays(vertices, triangles):
    """`vertices` and `triangles` as NumPy arrays, checked to be V x 3 real numbers and T x 3
    integers, each count within an int32."""
    vertices = np.asarray(vertices)
    triangles = np.asarray(triangles)
    if vertices.dtype.kind not in "fiu":
        raise TypeError(f"vertices must be an array of real numbers, not {vertices.dtype}")
    if triangles.dtype.kind not in "iu":
        raise TypeError(f"triangles must be an array of integers, not {triangles.dtype}")
    if vertices.ndim != 2 or vertices.shape[1] != 3:
        raise ValueError(f"vertices must have the shape (V, 3), not {vertices.shape}")
    if triangles.ndim != 2 or triangles.shape[1] != 3:
        raise ValueError(f"triangles must have the shape (T, 3), not {triangles.shape}")
    if len(vertices) > _INT32_MAX or len(triangles) > _INT32_MAX:
        raise ValueError("more than 2**31 - 1 vertices or triangles")
    return vertices, triangles


def _mesh_arrays(vertices, triangles):
    """The arrays as the writers take them (V x 3 float32, T x 3 int32, C order), checked."""
    vertices, triangles = _shaped_arrays(vertices, triangles)
    with np.errstate(all="ignore"):  # a coordinate beyond the float range is refused below
        points = np.ascontiguousarray(vertices, dtype=np.float32)
        finite = np.isfinite(points).all(axis=1)
    if not finite.all():
        v = int(np.argmin(finite))
        raise ValueError(f"vertex {v} is {tuple(vertices[v].tolist())}: a coordinate that is NaN, "
                         "infinite or beyond the 32-bit float range the files store; "
                         "nothing is written")
    if len(triangles):
        low, high = triangles.min(axis=1), triangles.max(axis=1)
        outside = (low < 0) | (high >= len(vertices))
        if outside.any():
            t = int(np.argmax(outside))
            raise ValueError(f"triangle {t} is {tuple(triangles[t].tolist())}: an index outside "
                             f"the {len(vertices)} vertices")
    if triangles.dtype.itemsize == 4 and triangles.flags.c_contiguous:
        corners = triangles.view(np.int32)  # every index is below 2**31: the same bytes
    else:
        corners = np.ascontiguousarray(triangles, dtype=np.int32)
    return points, corners


def _target(encoded, name, source, force):
    """The file to write for the name `encoded` (the file a link names) and whether one is
    there; refuses, before anything is written, a folder, the file `source` is (by device and
    inode, so a second name or a link counts) and a read-only file, the last two unless `force`."""
    file = encoded
    if os.path.islink(encoded):
        file = os.path.realpath(encoded)
        if not os.path.exists(file):
            raise FileNotFoundError(errno.ENOENT, "it is a link to a file that cannot be reached",
                                    name)
    try:
        info = os.stat(file)
    except FileNotFoundError:
        return file, False
    if stat.S_ISDIR(info.st_mode):
        raise IsADirectoryError(errno.EISDIR, "it is a folder", name)
    if source is not None and not force:
        try:
            read_from = os.stat(source)
        except OSError:
            read_from = None
        if read_from is not None and (read_from.st_dev, read_from.st_ino) == (info.st_dev,
                                                                              info.st_ino):
            raise FileExistsError(errno.EEXIST, "it is the file the mesh was read from "
                                  "(force=True replaces it)", name)
    read_only = not info.st_mode & (stat.S_IWUSR | stat.S_IWGRP | stat.S_IWOTH)
    if not force and (read_only or not os.access(file, os.W_OK, effective_ids=True)):
        raise PermissionError(errno.EACCES, "it is read-only (force=True replaces it)", name)
    return file, True


def write(path, mesh, triangles=None, *, format=None, ascii=False, force=False, title=None):
    """Writes a mesh to ``path`` through the ``stlio`` tool's writers and returns a
    :class:`Written`.

    ``mesh`` is a :class:`Mesh` from :func:`read`, or a V x 3 array of vertices (any real
    dtype, stored as 32-bit floats) with ``triangles`` a T x 3 array of vertex indices (any
    integer dtype). The format is ``path``'s extension (``.stl``, ``.ply``, ``.obj``, ``.off``, in
    any case) or ``format`` (``"stl"``, ``"ply"``, ``"obj"``, ``"off"``), which must agree with a
    known extension; STL is binary unless ``ascii``. ``title`` is the ASCII STL ``solid`` name and
    the binary title or comment line of the others; by default the mesh's title, for arrays
    none.

    As ``stlio -o`` writes: each closed, consistently wound shell faces the way its nesting asks
    (a part outwards, a void in it inwards, so the written part keeps its cavities), the other
    shells as given; the file is written beside ``path`` and renamed over it once whole, so it
    appears whole or not at all; a file replaced keeps its permissions. A link is written
    through: the file it names is replaced. ``path`` is taken as by :func:`read`.

    Raises ``TypeError`` or ``ValueError`` for bad arguments (a wrong shape or dtype, an index
    outside the vertices, a vertex with a NaN or infinite coordinate, named by its index) before
    anything is written; ``FileExistsError`` for the file a :class:`Mesh` was read from (the
    same file by device and inode, whatever its name) and ``PermissionError`` for a read-only
    file, unless ``force``; ``IsADirectoryError`` for a folder, and ``OSError`` when the write
    fails. The analysis and the write release the interpreter's lock.
    """
    source = None
    if isinstance(mesh, Mesh):
        if triangles is not None:
            raise TypeError("triangles is given with a Mesh, which has its own")
        vertices, triangles, source = mesh.vertices, mesh.triangles, mesh.path
        default_title = mesh.title
    else:
        if triangles is None:
            raise TypeError("write() needs a Mesh, or vertices and triangles")
        vertices, default_title = mesh, ""
    if title is None:
        title = default_title
    elif not isinstance(title, str):
        raise TypeError(f"title must be a str, not {type(title).__name__}")
    encoded, name = _file_name(path)
    extension = _format_of(encoded, format, bool(ascii))
    points, corners = _mesh_arrays(vertices, triangles)
    file, replaced = _target(encoded, name, source, bool(force))
    counts = _stlio.write_file(file, extension, bool(ascii), points, corners,
                               title.encode("utf-8", "surrogateescape"),
                               title.encode("utf-8", "surrogateescape"))
    written_format = "ASCII STL" if ascii else _FORMAT_NAMES[extension]
    return Written(path=name, file=os.fsdecode(file), format=written_format, replaced=replaced,
                   **counts)


_MAX_PICTURE_SIDE = 8192


def _picture_size(size):
    """(width, height) from an int (a square) or a pair of ints, each 1 to 8192."""
    if isinstance(size, (int, np.integer)) and not isinstance(size, bool):
        sides = (int(size), int(size))
    elif (isinstance(size, (tuple, list)) and len(size) == 2 and
          all(isinstance(s, (int, np.integer)) and not isinstance(s, bool) for s in size)):
        sides = (int(size[0]), int(size[1]))
    else:
        raise TypeError(f"size must be an int or a (width, height) pair of ints, not {size!r}")
    if not all(1 <= s <= _MAX_PICTURE_SIDE for s in sides):
        raise ValueError(f"size {size!r}: each side is 1 to {_MAX_PICTURE_SIDE} pixels")
    return sides


def _picture_arrays(vertices, triangles):
    """The arrays as the renderer takes them (V x 3 float32, T x 3 int32, C order). Unlike the
    writers, it takes any coordinate and index: a triangle with a vertex that is not finite, or
    an index outside the vertices, is left out of the picture."""
    vertices, triangles = _shaped_arrays(vertices, triangles)
    with np.errstate(all="ignore"):
        points = np.ascontiguousarray(vertices, dtype=np.float32)
    if triangles.dtype.itemsize == 4 and triangles.flags.c_contiguous:
        corners = triangles.view(np.int32)  # an index past 2**31 reads as negative: left out
    else:
        corners = np.ascontiguousarray(
            np.where((triangles < 0) | (triangles > _INT32_MAX), -1, triangles), dtype=np.int32)
    return points, corners


def render(source, size=256, *, legend=True, merge=True, tolerance=None, remove_duplicates=True):
    """The ``stlio`` tool's picture of a mesh (``stlio --png``), as an H x W x 4 ``uint8`` NumPy
    array of RGBA, rows from the top; the background is transparent (alpha 0).

    ``source`` is a :class:`Mesh` or a path, imported as :func:`read` imports it (with
    ``merge``, ``tolerance`` and ``remove_duplicates``). ``size`` is an int for a square, or a
    ``(width, height)`` pair, each side 1 to 8192 pixels. The view is fixed: isometric from the
    upper front right (+z up), fitted to the mesh's box. The defects the tool's analysis finds
    are marked, each in its colour: edges used by one triangle red, by more than two magenta,
    run the same way by their two triangles orange, and shells facing the wrong way tinted
    blue; with ``legend`` (the default) a legend names those present where the picture has room.
    The same mesh gives the same pixels on every machine. The drawing releases the interpreter's
    lock.

    Raises what :func:`read` raises for a path, ``TypeError`` or ``ValueError`` for a bad size
    or bad arrays, and ``MemoryError`` when the picture cannot be held.
    """
    width, height = _picture_size(size)
    if not isinstance(source, Mesh):
        source = read(source, merge=merge, tolerance=tolerance,
                      remove_duplicates=remove_duplicates)
    vertices, triangles = _picture_arrays(source.vertices, source.triangles)
    return _stlio.render_mesh(vertices, triangles, width, height, bool(legend), False,
                              source._stored_inwards)
def _check_count(name, value, low):
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if value < low or value > _INT32_MAX:
        raise ValueError(f"{name} must be from {low} to {_INT32_MAX}, not {value!r}")
    return int(value)


def repair(mesh, triangles=None, *, crack_tolerance=None, max_hole_edges=200,
           remove_fragments=0, merge=True, tolerance=None, remove_duplicates=True):
    """Repairs a mesh as ``stlio --repair`` does and returns ``(repaired, done)``.

    ``mesh`` is a path (``str``, ``bytes``, ``os.PathLike``: the file is read first, as by
    :func:`read` with ``merge``, ``tolerance`` and ``remove_duplicates``), a :class:`Mesh`, or a
    V x 3 array of vertices with ``triangles`` a T x 3 array of vertex indices. ``repaired`` is
    a :class:`Mesh` whose arrays own their storage (its ``title``, ``format``, ``log`` and
    ``path`` those of the mesh given; ``""`` and none for arrays); ``done`` is the ``dict`` of the tool's JSON object
    ``repair``: ``changed``, ``reverted``, ``crackTolerance``, the figures ``before`` and
    ``after`` (``vertices``, ``triangles``, ``shells``, ``openEdges``, ``nonManifoldEdges``,
    ``inconsistentEdges``, ``closed``, ``consistent``, ``volume``) and the ``steps``
    (``cracks``, ``degenerate``, ``winding``, ``orientation``, ``holes``, ``fragments``) with
    their counts.

    The steps: cracks closed (a vertex within ``crack_tolerance`` of another triangle's edge is
    put into it, vertices that close across the crack joined; default 1e-5 of the box's
    diagonal), the winding made consistent, triangles of no area flipped or collapsed away,
    holes of up to ``max_hole_edges`` edges filled, shells of fewer than ``remove_fragments``
    triangles removed (0: none), and each closed shell turned to face as its nesting asks. A
    step that would make a group of shells worse (more open, non-manifold or inconsistent edges,
    or a closed volume changing sign) is undone there. A mesh with nothing to repair keeps its
    triangles. The repair releases the interpreter's lock.

    Raises as :func:`read` does for a path, and ``TypeError`` or ``ValueError`` for bad
    arguments or arrays (as :func:`write` checks them).
    """
    if crack_tolerance is not None:
        if isinstance(crack_tolerance, bool) or not isinstance(crack_tolerance, (int, float)):
            raise TypeError("crack_tolerance must be a number, not "
                            f"{type(crack_tolerance).__name__}")
        if not math.isfinite(crack_tolerance) or crack_tolerance < 0:
            raise ValueError("crack_tolerance must be a finite number of 0 or more, not "
                             f"{crack_tolerance!r}")
        crack_tolerance = float(crack_tolerance)
    max_hole_edges = _check_count("max_hole_edges", max_hole_edges, 3)
    remove_fragments = _check_count("remove_fragments", remove_fragments, 0)
    if isinstance(mesh, (str, bytes, os.PathLike)):
        if triangles is not None:
            raise TypeError("triangles is given with a path, whose file has its own")
        mesh = read(mesh, merge=merge, tolerance=tolerance, remove_duplicates=remove_duplicates)
    if isinstance(mesh, Mesh):
        if triangles is not None:
            raise TypeError("triangles is given with a Mesh, which has its own")
        vertices, triangles = mesh.vertices, mesh.triangles
        format, title, log, path = mesh.format, mesh.title, mesh.log, mesh.path
    else:
        if triangles is None:
            raise TypeError("repair() needs a path, a Mesh, or vertices and triangles")
        vertices = mesh
        format, title, log, path = "", "", [], ""
    points, corners = _mesh_arrays(vertices, triangles)
    fixed_vertices, fixed_triangles, done = _stlio.repair_arrays(
        points, corners, crack_tolerance, max_hole_edges, remove_fragments)
    repaired = Mesh(fixed_vertices, fixed_triangles.view(np.uint32), format, title, list(log),
                    path)
    return repaired, json.loads(done)
