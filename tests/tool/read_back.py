#!/usr/bin/python3
"""read_back.py FILE: reads a mesh file with a real reader (numpy-stl for STL, meshio for the
other formats) and prints its vertex count, triangle count and signed volume, one line.
read_back.py --solids FILE: reads each solid of an ASCII STL file with numpy-stl and prints its
name and triangle count, one line a solid."""

import sys

import numpy as np


def signed_volume(points, triangles):
    a, b, c = (points[triangles[:, k]].astype(np.float64) for k in range(3))
    return float(np.einsum("ij,ij->i", a, np.cross(b, c)).sum() / 6.0)


if sys.argv[1] == "--solids":
    from stl import mesh
    for solid in mesh.Mesh.from_multi_file(sys.argv[2]):
        name = solid.name.decode() if isinstance(solid.name, bytes) else solid.name
        print(name, len(solid.vectors))
    sys.exit(0)

path = sys.argv[1]
if path.lower().endswith(".stl"):
    from stl import mesh
    corners = mesh.Mesh.from_file(path).vectors.reshape(-1, 3)
    points, inverse = np.unique(corners, axis=0, return_inverse=True)
    triangles = inverse.reshape(-1, 3)
else:
    import meshio
    read = meshio.read(path)
    points = read.points
    triangles = np.concatenate([c.data for c in read.cells if c.type == "triangle"])
print(len(points), len(triangles), repr(signed_volume(points, triangles)))
