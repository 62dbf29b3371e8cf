import os
from typing import Any, Union

import numpy as np
import numpy.typing as npt

__version__: str

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Vertices = npt.ArrayLike
_Triangles = npt.ArrayLike

class StlError(Exception):
    code: int
    message: str
    path: str | None
    log: list[str]
    reason: str
    hint: str
    outcome: str
    format: str | None
    title: str | None
    triangles_read: int | None
    vertices_read: int | None

class StlOpenError(StlError, OSError): ...
class StlDataError(StlError, ValueError): ...

class Mesh:
    vertices: npt.NDArray[np.float32]
    triangles: npt.NDArray[np.uint32]
    format: str
    title: str
    log: list[str]
    path: str
    @property
    def faces(self) -> npt.NDArray[np.uint32]: ...

def read(
    path: _Path,
    *,
    merge: bool = True,
    tolerance: float | None = None,
    remove_duplicates: bool = True,
) -> Mesh: ...

def report(
    path: _Path,
    *,
    merge: bool = True,
    tolerance: float | None = None,
    remove_duplicates: bool = True,
    tree: bool = False,
) -> dict[str, Any]: ...

class Written:
    path: str
    file: str
    format: str
    triangles: int
    replaced: bool
    shells: int
    shells_turned: int
    voids_turned: int
    shells_as_given: int

def write(
    path: _Path,
    mesh: Mesh | _Vertices,
    triangles: _Triangles | None = None,
    *,
    format: str | None = None,
    ascii: bool = False,
    force: bool = False,
    title: str | None = None,
) -> Written: ...

def repair(
    mesh: _Path | Mesh | _Vertices,
    triangles: _Triangles | None = None,
    *,
    crack_tolerance: float | None = None,
    max_hole_edges: int = 200,
    remove_fragments: int = 0,
    merge: bool = True,
    tolerance: float | None = None,
    remove_duplicates: bool = True,
) -> tuple[Mesh, dict[str, Any]]: ...
