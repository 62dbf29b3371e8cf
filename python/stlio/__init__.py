"""Fast STL import with vertex merging, as NumPy arrays.

``stlio.read(path)`` imports one ASCII or binary STL file through libSTLIO: the triangles are
read, vertices within a tolerance merged and duplicate triangles removed, as a CAD host's import
does, and the mesh comes back as NumPy arrays over the imported model's own storage.
"""

import errno
import json
import math
import os

from . import _stlio
from ._version import __version__

__all__ = ["Mesh", "StlError", "StlOpenError", "StlDataError", "read", "report", "__version__"]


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

    __slots__ = ("vertices", "triangles", "format", "title", "log", "path")

    def __init__(self, vertices, triangles, format, title, log, path):
        self.vertices = vertices
        self.triangles = triangles
        self.format = format
        self.title = title
        self.log = log
        self.path = path

    @property
    def faces(self):
        """The triangles, under the name other mesh libraries give them."""
        return self.triangles

    def __repr__(self):
        return (f"<stlio.Mesh {self.format} {self.title!r}: {len(self.vertices)} vertices, "
                f"{len(self.triangles)} triangles>")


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
                result["log"], name)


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
