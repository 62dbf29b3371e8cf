#!/usr/bin/env python3
"""Writes the import's regression inputs to fuzz/regressions/fuzz_import: the smallest files that
take a real import through each mended fault. The fuzz replay and the FuzzRegressions tests import
every file there; the tests also know the mesh each one must give.

Usage: tests/robustness/write_import_regressions.py   (deterministic; rerun after changing it)"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "fuzz", "regressions", "fuzz_import")


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def binary(facets, title=b"binary"):
    out = bytearray(title[:80].ljust(80, b"\0")) + struct.pack("<I", len(facets))
    for normal, *corners in facets:
        for v in (normal, *corners):
            out += struct.pack("<3f", *v)
        out += b"\0\0"
    return bytes(out)


def ascii_stl(facets, name="part"):
    lines = ["solid " + name]
    for normal, *corners in facets:
        lines.append("  facet normal %.9g %.9g %.9g" % normal)
        lines.append("    outer loop")
        lines += ["      vertex %.9g %.9g %.9g" % tuple(f32(c) for c in v) for v in corners]
        lines += ["    endloop", "  endfacet"]
    lines.append("endsolid " + name)
    return ("\n".join(lines) + "\n").encode()


# A facet and its copy moved by 1e-9 across zero, at an x (about 9.0072e10) where the merge's
# cells lie between 2^51 and 2^52 cells from the origin: cells floored wrongly there kept the
# copy apart. The copy must merge onto the facet and go as a duplicate: 3 vertices, 1 triangle.
FAR_X = struct.unpack("<f", struct.pack("<I", 0x51A7C5B0))[0]
FAR_OUT_COPIES = [((1, 0, 0), (FAR_X, 1e-30, 0), (FAR_X, 5e-5, 0), (FAR_X, 0, 5e-5)),
                  ((1, 0, 0), (FAR_X, -1e-9, 0), (FAR_X, 5e-5, -1e-9), (FAR_X, -1e-9, 5e-5))]

# 128 facets with corners of their own, then each again moved by 3e-6 (within the default
# tolerance): the merge's table grows while a block of lookups is in flight, where it once read
# entries not written yet. 384 vertices, 128 triangles.
APART = [((0, 0, 1), (i, 0, 0), (i, 1, 0), (i, 0, 1)) for i in range(128)]
NUDGED = [(n, *((x, y, z + 3e-6) for x, y, z in c)) for n, *c in APART]

MINIMAL = ascii_stl([((0, 0, 1), (0, 0, 0), (1, 0, 0), (0, 1, 0))])

INPUTS = {
    "merge-cells-between-2p51-and-2p52-binary.stl": binary(FAR_OUT_COPIES),
    "merge-cells-between-2p51-and-2p52-ascii.stl": ascii_stl(FAR_OUT_COPIES),
    "merge-table-grows-mid-block.stl": binary(APART + NUDGED),
    # The reader fails after the stream was opened: the import must still close it.
    "ascii-cut-mid-facet-closes-stream.stl": MINIMAL[:MINIMAL.index(b"endloop")],
    # Neither ASCII nor binary: refused with code 4, the stream closed and cleared.
    "not-stl-closes-stream.stl": b"STL? no: " + b"x" * 91,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(INPUTS.items()):
        with open(os.path.join(OUT, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
