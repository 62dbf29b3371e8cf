#pragma once

// Writing a triangle mesh to a file: STL (binary or ASCII), PLY (binary little-endian), OBJ and
// OFF. The writer takes the mesh as it is given (corner order included: the caller decides the
// winding) and never reads or changes the host's objects.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace stlio {

enum class MeshFormat { stlBinary, stlAscii, ply, obj, off };

// The format a file name asks for by its extension (.stl, .ply, .obj, .off in any case), STL
// as ASCII when `asciiStl`; none for another extension.
std::optional<MeshFormat> formatOfPath(std::string_view path, bool asciiStl);

// A named run of a piece's triangles, from where the group before it ends (the first from the
// piece's first triangle) to `end`, one past its last.
struct TriangleGroup {
    std::string name;
    std::size_t end = 0;
};

// One named piece of a mesh: 3 floats per vertex, 3 vertex indices per triangle (each within
// the piece's vertices). Where `flip` is not empty it has one entry per triangle, and a nonzero
// entry writes that triangle with its first two corners exchanged. Where `groups` is not empty,
// its triangles are in those groups, in order, the last ending at the piece's last triangle: one
// mesh whose parts keep their names (the solids of a file, welded into one mesh).
struct MeshPiece {
    std::string name;
    std::span<const float> vertices;
    std::span<const int> triangles;
    std::span<const unsigned char> flip;
    std::span<const TriangleGroup> groups = {};
};

// Writes the pieces to `path` in `format`: ASCII STL as one solid per piece (or per group of a
// piece) under its name, OBJ as one group (`g`) per piece (or per group of a piece, the piece's
// vertices shared by its groups), the other formats as one mesh of all the pieces. `title` is the
// binary STL title (cut to 80 bytes; a title that would start with "solid" is written with a
// leading space, so no reader takes the file for ASCII) and a comment in PLY, OBJ and OFF.
// Facet normals are the corners' right-hand normals, computed in double precision.
//
// The file appears whole or not at all: the mesh is written to a new file in the same folder
// and renamed over `path` once complete, so a run that stops leaves no part-written file and a
// file of that name stays as it was until then. A file replaced keeps its permissions (and its
// owner and group, where this user may give them); its other hard links keep the old content.
// `path` names the file itself: the caller resolves a link it means to write through. A NaN or
// infinite coordinate of a used vertex is written as it is in binary STL and PLY, whose floats
// hold it, and refused before anything is written in ASCII STL, OBJ and OFF, whose decimal
// numbers cannot.
//
// Returns the empty string on success, otherwise what went wrong, in words.
std::string writeMesh(const std::string& path, MeshFormat format, std::span<const MeshPiece> pieces,
                      std::string_view title);

// Writes `bytes` to `path` as writeMesh() writes a mesh: whole or not at all, through a new file
// beside it renamed over `path`, which abandonWrites() removes. For the other files the run
// writes (its pictures). Returns the empty string on success, otherwise what went wrong.
std::string writeFileBytes(const std::string& path, std::span<const std::uint8_t> bytes);

// For a run that is being interrupted: removes the files writeMesh() is writing now, and makes
// every write begun or finished after it fail, so that no file is left half-written or appears
// later. Safe from any thread (not from a signal handler: it takes a lock).
void abandonWrites() noexcept;

// Writes the pieces as writeMesh() does, but to the open descriptor `descriptor` (standard
// output), which stays open: in place, so a failure may leave part of the mesh written. What
// writeMesh() refuses is refused before the first byte.
std::string writeMeshTo(int descriptor, MeshFormat format, std::span<const MeshPiece> pieces,
                        std::string_view title);

} // namespace stlio
