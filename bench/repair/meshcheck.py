"""The repair benchmark's own checker: what a mesh is, read back by numpy-stl, measured with
NumPy alone and never by the tool under test. Corners are the same vertex when their float
coordinates are bitwise equal (as an STL file repeats them); edges are counted undirected and
directed; shells are the parts connected through shared vertices; volumes come from the
divergence theorem, and a shell's nesting from the parity of a ray's crossings."""

import warnings

import numpy as np


def read_stl(path):
    """The corners of an STL file as numpy-stl reads them: float32, (facets, 3, 3)."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # numpy-stl's own use of a deprecated NumPy form
        from stl import mesh
    return np.asarray(mesh.Mesh.from_file(path, speedups=True).vectors, dtype=np.float32)


def indexed(corners):
    """Vertices and triangles from corners, bitwise-equal corners made one vertex."""
    flat = np.ascontiguousarray(corners.reshape(-1, 3), dtype=np.float32)
    if len(flat) == 0:
        return np.zeros((0, 3), np.float32), np.zeros((0, 3), np.int64)
    # -0.0 and 0.0 are one position.
    flat = flat + np.float32(0.0)
    keys = flat.view(np.dtype((np.void, 12))).ravel()
    _, first, inverse = np.unique(keys, return_index=True, return_inverse=True)
    return flat[first], inverse.reshape(-1, 3).astype(np.int64)


def _components(vertex_count, pairs):
    """The connected component of each vertex, labelled by its smallest member, from index pairs
    by hooking and pointer jumping."""
    label = np.arange(vertex_count, dtype=np.int64)
    if len(pairs) == 0:
        return label
    u, v = pairs[:, 0], pairs[:, 1]
    while True:
        lu, lv = label[u], label[v]
        differ = lu != lv
        if not differ.any():
            return label
        low = np.minimum(lu[differ], lv[differ])
        np.minimum.at(label, lu[differ], low)
        np.minimum.at(label, lv[differ], low)
        while True:
            jumped = label[label]
            if np.array_equal(jumped, label):
                break
            label = jumped


def _ray_crossings(point, corners):
    """How many of the triangles `corners` (n, 3, 3) the ray from `point` crosses, the ray's
    direction fixed and skew so that it meets no edge of a part made on a grid."""
    direction = np.array([0.5773502, 0.5773831, 0.5773173])
    a, b, c = corners[:, 0], corners[:, 1], corners[:, 2]
    e1, e2 = b - a, c - a
    p = np.cross(direction, e2)
    det = np.einsum("ij,ij->i", e1, p)
    ok = np.abs(det) > 1e-300
    inv = np.where(ok, 1.0 / np.where(ok, det, 1.0), 0.0)
    s = point - a
    u = np.einsum("ij,ij->i", s, p) * inv
    q = np.cross(s, e1)
    v = (q @ direction) * inv
    t = np.einsum("ij,ij->i", e2, q) * inv
    return int(np.count_nonzero(ok & (u >= 0) & (v >= 0) & (u + v <= 1) & (t > 0)))


class Census:
    """What the scorer needs of one mesh."""

    def __init__(self, corners):
        vertices, triangles = indexed(corners)
        self.facets = len(triangles)
        collapsed = ((triangles[:, 0] == triangles[:, 1]) | (triangles[:, 1] == triangles[:, 2])
                     | (triangles[:, 2] == triangles[:, 0]))
        # A triangle with a repeated vertex has no surface and joins nothing: left out.
        self.collapsed = int(collapsed.sum())
        tri = triangles[~collapsed]
        points = vertices.astype(np.float64)
        directed = np.concatenate([tri[:, [0, 1]], tri[:, [1, 2]], tri[:, [2, 0]]])
        undirected = np.sort(directed, axis=1)
        n = max(len(vertices), 1)
        ukey = undirected[:, 0] * n + undirected[:, 1]
        _, uinv, ucount = np.unique(ukey, return_inverse=True, return_counts=True)
        self.open_edges = int(np.count_nonzero(ucount == 1))
        self.nonmanifold_edges = int(np.count_nonzero(ucount > 2))
        # On an edge of two triangles, consistent winding runs it once each way.
        forward = (directed[:, 0] < directed[:, 1]).astype(np.int64)
        forward_uses = np.bincount(uinv, weights=forward, minlength=len(ucount))
        self.misoriented_edges = int(np.count_nonzero((ucount == 2) & (forward_uses != 1)))
        a, b, c = (points[tri[:, k]] for k in range(3))
        # Zero-area triangles: height below 1e-5 of the longest edge, float rounding included.
        area2 = np.linalg.norm(np.cross(b - a, c - a), axis=1)
        longest = np.max([np.einsum("ij,ij->i", e, e) for e in (b - a, c - b, a - c)], axis=0)
        self.zero_area = int(np.count_nonzero(area2 <= 1e-5 * longest))
        self.shell_volumes, self.shell_depths = self._shells(points, tri)
        self.volume = float(sum(self.shell_volumes))
        self._key = _triangle_key(points, tri)

    @staticmethod
    def _shells(points, tri):
        if len(tri) == 0:
            return [], []
        pairs = np.concatenate([tri[:, [0, 1]], tri[:, [1, 2]]])
        label = _components(len(points), pairs)[tri[:, 0]]
        names, shell = np.unique(label, return_inverse=True)
        origin = points[tri].reshape(-1, 3).mean(axis=0)
        a, b, c = (points[tri[:, k]] - origin for k in range(3))
        terms = np.einsum("ij,ij->i", a, np.cross(b, c)) / 6.0
        volumes = np.bincount(shell, weights=terms, minlength=len(names))
        corners = points[tri]
        lows = np.array([corners[shell == s].reshape(-1, 3).min(axis=0) for s in range(len(names))])
        highs = np.array([corners[shell == s].reshape(-1, 3).max(axis=0) for s in range(len(names))])
        depths = []
        for s in range(len(names)):
            # A shell's depth: how many other shells hold a point of it (its first corner).
            point = corners[shell == s][0, 0]
            depth = 0
            for other in range(len(names)):
                if other == s or np.any(lows[s] < lows[other]) or np.any(highs[s] > highs[other]):
                    continue
                if _ray_crossings(point, corners[shell == other]) % 2 == 1:
                    depth += 1
            depths.append(depth)
        return [float(v) for v in volumes], depths

    @property
    def closed_manifold(self):
        return self.open_edges == 0 and self.nonmanifold_edges == 0

    @property
    def consistent(self):
        return self.misoriented_edges == 0

    @property
    def outward(self):
        """Every outer shell of positive volume, every void (odd depth) of negative."""
        return bool(self.shell_volumes) and all(
            (v > 0) == (d % 2 == 0) for v, d in zip(self.shell_volumes, self.shell_depths))

    def same_triangles(self, other):
        return np.array_equal(self._key, other._key)


def _triangle_key(points, tri):
    """The triangles as a sorted array of their corners' coordinates, each triangle turned to
    start at its smallest corner so that winding is kept and order does not matter."""
    corners = points[tri]
    if len(corners) == 0:
        return corners.reshape(0, 9)
    order = np.lexsort(corners.transpose(2, 0, 1)[::-1].reshape(3, -1)).reshape(-1)
    rank = np.empty(len(order), np.int64)
    rank[order] = np.arange(len(order))
    first = rank.reshape(-1, 3).argmin(axis=1)
    rolled = np.stack([corners[np.arange(len(tri)), (first + k) % 3] for k in range(3)], axis=1)
    flat = rolled.reshape(-1, 9)
    return flat[np.lexsort(flat.T[::-1])]


def verdict(truth, damaged, repaired):
    """(repaired, worse, why) of a repaired mesh against the undamaged part and the damaged
    input. Repaired: closed, manifold, consistently wound, facing outwards, volume within 1%.
    Worse: more open or non-manifold edges than the input, or the volume's sign turned wrong."""
    why = []
    if not repaired.closed_manifold:
        why.append(f"open {repaired.open_edges} nonmanifold {repaired.nonmanifold_edges}")
    if not repaired.consistent:
        why.append(f"misoriented {repaired.misoriented_edges}")
    if not repaired.outward:
        why.append("not outward")
    if truth.volume == 0 or abs(repaired.volume - truth.volume) > 0.01 * abs(truth.volume):
        why.append(f"volume {repaired.volume:.6g} of {truth.volume:.6g}")
    ok = not why
    worse = []
    if repaired.open_edges > damaged.open_edges:
        worse.append(f"open edges {damaged.open_edges} -> {repaired.open_edges}")
    if repaired.nonmanifold_edges > damaged.nonmanifold_edges:
        worse.append(f"nonmanifold edges {damaged.nonmanifold_edges} -> "
                     f"{repaired.nonmanifold_edges}")
    if (repaired.volume > 0) != (truth.volume > 0) and (damaged.volume > 0) == (truth.volume > 0):
        worse.append("volume sign turned")
    return ok, bool(worse), "; ".join(why + worse)
