#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: well-formed ASCII and binary STL files, each kind
of malformed file the importer must survive, and a few meshes for the mesh algorithms.

Usage: fuzz/make_corpus.py [OUTPUT_FOLDER]   (default: fuzz/corpus next to this script)
The output is deterministic, so rerunning it leaves the committed corpus unchanged."""

import math
import os
import struct
import sys

NAN = float("nan")
INF = float("inf")
UNIT = ((0, 0, 1), (0, 0, 0), (1, 0, 0), (0, 1, 0))
SQUARE = [((0, 0, 1), (0, 0, 0), (1, 0, 0), (1, 1, 0)),
          ((0, 0, 1), (0, 0, 0), (1, 1, 0), (0, 1, 0))]


def binary(facets, title=b"binary", count=None, tail=b""):
    out = bytearray(title[:80].ljust(80, b"\0"))
    out += struct.pack("<I", len(facets) if count is None else count)
    for normal, *corners in facets:
        for v in (normal, *corners):
            out += struct.pack("<3f", *v)
        out += b"\0\0"
    return bytes(out) + tail


def binary_bits(words, title=b"bits"):
    """One facet given as twelve raw 32-bit patterns (normal and three corners)."""
    out = bytearray(title.ljust(80, b"\0")) + struct.pack("<I", 1)
    out += struct.pack("<12I", *words) + b"\0\0"
    return bytes(out)


def ascii_stl(facets, name="part", eol="\n", fmt="%.9g"):
    def num(x):
        return fmt % x if isinstance(x, (int, float)) else x
    lines = ["solid " + name]
    for normal, *corners in facets:
        lines.append("  facet normal " + " ".join(num(c) for c in normal))
        lines.append("    outer loop")
        for v in corners:
            lines.append("      vertex " + " ".join(num(c) for c in v))
        lines += ["    endloop", "  endfacet"]
    lines.append("endsolid " + name)
    return (eol.join(lines) + eol).encode()


def import_seeds():
    seeds = {}
    ok = ascii_stl([UNIT])
    seeds["ascii-minimal.stl"] = ok
    seeds["ascii-square.stl"] = ascii_stl(SQUARE)
    seeds["ascii-crlf.stl"] = ascii_stl(SQUARE, eol="\r\n")
    seeds["ascii-cr-only.stl"] = ascii_stl(SQUARE, eol="\r")
    seeds["ascii-upper-case.stl"] = ascii_stl([UNIT]).upper()
    seeds["ascii-no-endsolid.stl"] = ok.replace(b"endsolid part\n", b"")
    seeds["ascii-no-final-newline.stl"] = ok.rstrip(b"\n")
    seeds["ascii-blank-between-facets.stl"] = ascii_stl(SQUARE).replace(
        b"endfacet\n", b"endfacet\n\n", 1)
    seeds["ascii-blank-after-vertex.stl"] = ok.replace(b"0 0\n", b"0 0\n\n", 1)
    seeds["ascii-two-numbers.stl"] = ok.replace(b"vertex 1 0 0", b"vertex 1 0")
    seeds["ascii-commas.stl"] = ok.replace(b"vertex 1 0 0", b"vertex 1,0,0")
    seeds["ascii-four-numbers.stl"] = ok.replace(b"vertex 1 0 0", b"vertex 1 0 0 7")
    seeds["ascii-cut-after-vertex.stl"] = ok[:ok.index(b"vertex 1 0 0") + 13]
    seeds["ascii-two-solids.stl"] = ok + ascii_stl(SQUARE, name="second")
    seeds["ascii-nan-inf.stl"] = ascii_stl(
        [((NAN, 0, 1), (0, 0, 0), ("nan", "inf", "-inf"), ("INF", "NaN", 1e39))])
    seeds["ascii-hex-and-exponents.stl"] = ascii_stl(
        [(UNIT[0], ("0x1p3", "1e-46", "-0"), ("1e38", "3.4e38", "1E+2"), (".5", "5.", "+1"))])
    seeds["ascii-nul-inside.stl"] = ok.replace(b"outer loop", b"outer\0loop").replace(
        b"vertex 0 1 0", b"vertex 0 1\0 0")
    seeds["ascii-nul-in-header.stl"] = b"solid\0" + ok[5:]
    seeds["ascii-SOLID-only.stl"] = b"SOLID name\n" + ok[ok.index(b"\n") + 1:]
    seeds["ascii-SOLID-then-nul.stl"] = b"SOLID\0" + ok[6:]
    seeds["ascii-leading-spaces.stl"] = b"      " + ok
    for length in (78, 79, 80, 3900):
        name = "x" * (length - len("solid ") - 1)
        seeds["ascii-line-%d.stl" % length] = ("solid %s\n" % name).encode() + ok[ok.index(b"\n") + 1:]
    long_vertex = b"      vertex " + b" ".join([b"0.000000000000000000000000001"] * 3)
    seeds["ascii-long-vertex.stl"] = ok.replace(b"      vertex 1 0 0", long_vertex)
    seeds["ascii-count-7-2.stl"] = ascii_stl(SQUARE).replace(
        b"vertex 0 1 0\n", b"vertex 0 1 0\n      vertex 0 1 0\n", 1)
    seeds["ascii-keywords-only.stl"] = b"solid\nfacet\nouter\nvertex\nendloop\nendfacet\nendsolid\n"
    seeds["ascii-only-solid.stl"] = b"solid " + b"a" * 90 + b"\n"

    seeds["binary-one.stl"] = binary([UNIT])
    seeds["binary-square.stl"] = binary(SQUARE)
    seeds["binary-count-zero.stl"] = binary([])
    seeds["binary-solid-title.stl"] = binary(SQUARE, title=b"solid by an exporter")
    seeds["binary-one-byte-extra.stl"] = binary([UNIT], tail=b"\0")
    seeds["binary-one-byte-short.stl"] = binary(SQUARE)[:-1]
    seeds["binary-solid-one-byte-extra.stl"] = binary([UNIT], title=b"solid x", tail=b"\0")
    for count in (2**31 - 1, 2**31, 2**31 + 1, 2**32 - 1):
        seeds["binary-count-%d.stl" % count] = binary(SQUARE, count=count)
        seeds["binary-solid-count-%d.stl" % count] = binary(SQUARE, title=b"solid", count=count)
    seeds["binary-degenerate.stl"] = binary([((0, 0, 0), (1, 1, 1), (1, 1, 1), (1, 1, 1)),
                                              ((0, 0, 1), (0, 0, 0), (1, 0, 0), (2, 0, 0))])
    seeds["binary-duplicates.stl"] = binary(SQUARE + SQUARE + [SQUARE[0]])
    nan, inf, ninf, snan = 0x7FC00000, 0x7F800000, 0xFF800000, 0x7F800001
    one, zero = 0x3F800000, 0
    seeds["binary-nan-inf.stl"] = binary_bits(
        [nan, zero, one, zero, zero, zero, inf, ninf, snan, zero, one, nan])
    seeds["binary-nan-normal.stl"] = binary_bits(
        [nan, nan, nan, zero, zero, zero, one, zero, zero, zero, one, zero])
    seeds["binary-huge.stl"] = binary([((0, 0, 1), (3e38, -3e38, 0), (-3e38, 3e38, 0), (1e-45, 0, 3e38))])
    seeds["binary-title-no-zero.stl"] = binary([UNIT], title=b"t" * 80, count=None)
    for n in (0, 1, 5, 6, 83):
        seeds["short-%d.stl" % n] = (b"solid " + b"x" * 90)[:n]
    seeds["header-84-solid.stl"] = b"solid".ljust(84, b" ")
    seeds["header-84-text.stl"] = b"just some text".ljust(84, b"\0")
    return seeds


def mesh_seed(mode, tolerance, vertices, indices, byte_coordinates=False, word_indices=False):
    out = bytearray([mode | (8 if byte_coordinates else 0) | (16 if word_indices else 0)])
    out += struct.pack("<f", tolerance)
    out += struct.pack("<H", len(vertices))
    for v in vertices:
        out += (struct.pack("<3b", *v) if byte_coordinates else struct.pack("<3f", *v))
    out += struct.pack("<%di" % len(indices), *indices) if word_indices else bytes(indices)
    return bytes(out)


def mesh_seeds():
    soup = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    seeds = {}
    for seq in range(8):
        seeds["soup-seq%d" % seq] = mesh_seed(seq, 1e-5, soup, list(range(6)))
        seeds["grid-seq%d" % seq] = mesh_seed(
            seq, 0.3, [(x, y, x ^ y) for x in range(4) for y in range(4)],
            [0, 1, 4, 1, 5, 4, 4, 1, 0, 5, 6, 9, 9, 9, 2, 15, 16, 17], byte_coordinates=True)
    seeds["nan-inf"] = mesh_seed(1, 1e-5, [(NAN, 0, 0), (NAN, 0, 0), (INF, 0, 0), (INF, 0, 0),
                                            (0, 0, 0), (0, 0, 0)], [0, 2, 4, 1, 3, 5])
    seeds["negative-indices"] = mesh_seed(4, 1.0, soup, [0, -1, 2, 2**31 - 1, 1, 0, 3, 4, 5],
                                          word_indices=True)
    for tol in (0.0, -0.0, -1.0, INF, NAN, 1e30):
        seeds["tolerance-%r" % tol] = mesh_seed(1, tol, soup + [(-0.0, 0, 0)], list(range(7)) + [6, 0, 1])
    return seeds


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    write(os.path.join(root, "fuzz_import"), import_seeds())
    write(os.path.join(root, "fuzz_mesh"), mesh_seeds())


if __name__ == "__main__":
    main()
