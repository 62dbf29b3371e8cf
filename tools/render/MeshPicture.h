#pragma once

// A picture of a cleaned mesh with what is wrong with it marked, drawn in software: no GPU, no
// display. The view is fixed (isometric, from the upper front right, +z up) and fitted to the
// mesh's bounding box; the surface is flat-shaded by one directional light, the background is
// transparent. The same mesh gives the same pixels on any machine with IEEE arithmetic, however
// many pictures are drawn at once: one picture is drawn on one thread, in triangle order, with
// the corners snapped to a fixed grid of 1/16 pixel and every coverage test done in integers.
//
// Defects are drawn over the surface, each kind in a colour of its own (see defectColour()):
// edges used by one triangle, edges used by more than two, edges whose two triangles run them
// the same way, and the faces of shells that face the wrong way for how they nest. The edges are
// drawn after the surface, depth-tested against it with a small bias towards the viewer so that
// an edge lying on the surface is never hidden by its own triangles; the stretches the surface
// hides are drawn too, one pixel wide and faded into the surface, and a shell facing the wrong
// way shows through what hides it, so that a defect on the far side or inside still shows. The
// inner side of the surface (seen through a hole, or on a face wound the wrong way) has a colour
// of its own. A legend of the kinds present (a swatch and a word each) is drawn at the bottom
// left where the picture is large enough; a mesh without defects gets none, and no colour of the
// defects appears in its picture.

#include <cstdint>
#include <string>
#include <vector>

#include "MeshAnalysis.h"

namespace znGeom {
class CompactMesh;
}

namespace stlio {

// An edge of the mesh by its two vertex indices, lower first.
struct MeshEdge {
    std::uint32_t lower = 0;
    std::uint32_t upper = 0;
    bool operator==(const MeshEdge&) const = default;
};

// What the picture marks.
struct MeshDefects {
    // The triangles run clockwise seen from the side they face, as the library's binary reader
    // stores a facet about its file's normal: a well-made part's shells then face inwards. Its
    // shells are judged, and its sides drawn, the other way round.
    bool storedInwards = false;
    std::vector<MeshEdge> openEdges;         // used by one triangle
    std::vector<MeshEdge> overusedEdges;     // used by more than two
    std::vector<MeshEdge> inconsistentEdges; // used by two that run it the same way
    // One entry per triangle, nonzero for those of a closed, consistently wound shell that faces
    // the wrong way for how it nests (a part inwards, a void outwards; the other way round where
    // `storedInwards`); empty when none does.
    std::vector<unsigned char> turned;

    bool empty() const noexcept {
        return openEdges.empty() && overusedEdges.empty() && inconsistentEdges.empty() &&
               turned.empty();
    }
};

// The defects of `mesh`, from the tool's analysis: its edges counted odd (findOddEdges()) and its
// shells' nesting (measureNestedMesh()). Where `measures` is given it receives the measures that
// analysis found, as measureNestedMesh() gives them. Linear in the size of the mesh; throws
// std::bad_alloc when the memory cannot be had.
MeshDefects findDefects(const znGeom::CompactMesh& mesh, MeshMeasures* measures = nullptr,
                        bool storedInwards = false);

// The same from the measures and shells a caller already has (`measures` with the nesting
// applied and `shellOf`, as measureNestedMesh(mesh, shellOf) gives them): the edges are listed
// again only where the census counted odd ones, so a sound mesh costs nothing more.
MeshDefects findDefects(const znGeom::CompactMesh& mesh, const MeshMeasures& measures,
                        const std::vector<std::uint32_t>& shellOf, bool storedInwards = false);

// The same from the odd edges the census found too (measureNestedMesh(mesh, shellOf,
// oddEdges)): nothing is counted again.
MeshDefects findDefects(const MeshMeasures& measures, const std::vector<std::uint32_t>& shellOf,
                        const std::vector<OddMeshEdge>& oddEdges, bool storedInwards = false);

// Whether an import's mesh is stored inwards (MeshDefects::storedInwards): a binary file most of
// whose facets have a normal, which the reader stores them clockwise about (a facet with a zero
// normal is kept as read, its corners as the file gives them).
inline bool storedInwards(bool binary, long long facetsRead, long long zeroNormalFacets) noexcept {
    return binary && 2 * zeroNormalFacets < facetsRead;
}

// RGBA pixels, 8 bits a channel, alpha not premultiplied, rows from the top: the pixel at
// column x of row y starts at rgba[4 * (y * width + x)].
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct PictureOptions {
    int width = 256; // 1 to maxPictureSide
    int height = 256;
    bool legend = true; // drawn only where there are defects and the picture is large enough
};

inline constexpr int maxPictureSide = 8192;

// The picture of `mesh` with `defects` (as findDefects() gives them for it) marked. Throws
// std::invalid_argument for a size outside 1 to maxPictureSide, std::bad_alloc when the memory
// cannot be had. Vertices with a NaN or infinite coordinate, and the triangles and edges that
// use them, are left out. Time linear in the triangles plus the pixels they cover: a triangle
// that covers no pixel centre costs its corners' transform and a box test.
Picture renderMesh(const znGeom::CompactMesh& mesh, const MeshDefects& defects,
                   const PictureOptions& options = {});

// The defect kinds the picture can mark, in the legend's order.
enum class DefectKind { openEdge, overusedEdge, inconsistentEdge, turnedShell };

// The colour each kind is drawn in, as RGBA (opaque): red, magenta, orange and blue.
std::uint32_t defectColour(DefectKind kind) noexcept;

// The legend's word for each kind: "open edge", "edge of 3+", "same-way edge", "inside out".
const char* defectLabel(DefectKind kind) noexcept;

// `picture` as the bytes of a PNG file: 8-bit indexed colour (its colours in the order first met,
// their alpha in a tRNS chunk) where it has 256 colours at most, as a flat-shaded picture mostly
// does, else 8-bit RGBA; either reads back as the same pixels. No time or text chunks: the same
// picture gives the same bytes. Throws std::runtime_error where the encoder fails.
std::vector<std::uint8_t> encodePng(const Picture& picture);

// The picture a PNG file's bytes hold, as 8-bit RGBA whatever its own colour type. Throws
// std::runtime_error for bytes that are not a PNG it can read; for the tests and the Python
// module's checks.
Picture decodePng(const std::vector<std::uint8_t>& bytes);

} // namespace stlio
