#pragma once

// The mesh an import built, written to the file the run names (--output): each closed,
// consistently wound shell turned to face outwards, whatever convention the importer stored
// it in, and the rest as imported.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>

#include "FileReport.h"
#include "MeshWriter.h"
#include "StlOptions.h"

namespace stlio {

// Where and how the run writes what it imports.
struct OutputSettings {
    std::string target;      // the file; with `intoFolder`, the folder
    bool intoFolder = false; // each file under its own base name, with the format's extension
    MeshFormat format = MeshFormat::stlBinary;
    bool force = false; // the input file itself may be replaced
};

// The extension `format` writes: ".stl", ".ply", ".obj", ".off".
const char* extensionOf(MeshFormat format) noexcept;

// The file the mesh of the input named `shownAs` is written to.
std::string outputPathFor(const OutputSettings& settings, const std::string& shownAs);

// One entry per triangle of a mesh of those measures, nonzero for the triangles to write turned:
// those of a closed, consistently wound shell whose signed volume is negative. Counts those
// shells and the shells written as imported (open or inconsistent) into `record`.
std::vector<unsigned char> outwardFlips(const MeshMeasures& measures,
                                        const std::vector<std::uint32_t>& shellOf,
                                        OutputRecord& record);

// A piece of a mesh kept past its import: what the run writes once every solid of a file is in.
struct HeldPiece {
    std::string name;
    std::vector<float> vertices;
    std::vector<int> triangles;
    std::vector<unsigned char> flip;

    MeshPiece view() const { return {name, vertices, triangles, flip}; }
};

// The pieces of a file's solids (--split-solids) as one mesh: their vertices merged across
// the pieces as the import merges a file's (the merge tolerance, where the options merge
// vertices), each piece a group of its triangles under its name, and each closed, consistently
// wound shell of the whole turned to face outwards (counted into `record`). Triangles the merge
// collapses (two corners on one vertex) are left out.
struct WeldedPieces {
    zn::Reference<znGeom::CompactMesh> mesh;
    std::vector<unsigned char> flip; // as outwardFlips() gives them for the whole
    std::vector<TriangleGroup> groups;
    long long verticesJoined = 0;     // vertices of a piece joined to another piece's
    long long trianglesCollapsed = 0; // triangles left out

    // The whole as one piece of those groups.
    MeshPiece view() const;
};
WeldedPieces weldPieces(std::vector<HeldPiece> pieces, const StlOptions& options,
                        OutputRecord& record);

// The piece of `mesh` named `name`, its arrays copied or viewed.
HeldPiece holdPiece(std::string name, const znGeom::CompactMesh& mesh,
                    std::vector<unsigned char> flip);
MeshPiece viewPiece(std::string name, const znGeom::CompactMesh& mesh,
                    std::span<const unsigned char> flip);

// Writes `pieces` for the input file at `inputPath` (named `shownAs`) as `settings` say, with
// the binary title "stlio VERSION: TITLE". Refuses to replace the input file unless forced
// (the same file by device and inode, whatever its name). `record` holds the shell counts; it
// goes into report.output with the path, the format and what went wrong, and a warning line
// says which shells are written as imported. A NaN or infinite coordinate is written as read in
// binary STL and PLY, with a warning line, and refused in the text formats: by the facet of the
// file `nonFiniteAt` names ("facet 2 of the file (line 13)"), where it names one, else by the
// mesh's triangle.
void writeOutput(const OutputSettings& settings, const std::string& inputPath,
                 const std::string& shownAs, std::span<const MeshPiece> pieces,
                 std::string_view title, OutputRecord record, FileReport& report,
                 const std::function<std::string()>& nonFiniteAt = {});

} // namespace stlio
