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

// Where and how the run writes what it imports: as the command line gives it, and (once the
// run's outputs are planned) for one input, its own file.
struct OutputSettings {
    std::string target;      // the file ("-": standard output); with `intoFolder`, the folder
    bool intoFolder = false; // each file under its own base name, with the format's extension
    MeshFormat format = MeshFormat::stlBinary;
    bool force = false;       // the input file itself may be replaced
    bool uniqueNames = false; // inputs of one base name are numbered apart (part.stl, part-2.stl)
    // The extension of the files written into a folder; empty: the format's (a picture's is
    // ".png").
    std::string extension;

    // Set by planOutputs() for one input: the folder made first where missing (the --output
    // folder), and why the plan refuses to write this input's mesh at all (empty: it does not).
    std::string folder;
    std::string refusal;
};

// The file an input is, by device and inode, where it could be examined.
struct FileIdentity {
    bool known = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, links followed, or of an open descriptor.
FileIdentity identityOf(const std::string& path);
FileIdentity identityOf(int descriptor);

// One input of the run as the plan sees it: the name it is shown under ("<stdin>" for "-"), the
// file it is, and whether it is imported at all (not a folder reported as unreadable).
struct PlannedInput {
    std::string shownAs;
    FileIdentity identity;
    bool writes = true;
};

// Inputs that would all be written to one file: the file, and the inputs by index.
struct OutputClash {
    std::string path;
    std::vector<std::size_t> inputs;
};

// The run's outputs, known before anything is imported: for each input, the settings its import
// writes with (the target its own file, no longer a folder); and the files that more than one
// input would be written to, which make the run a usage error.
struct OutputPlan {
    std::vector<OutputSettings> outputs;
    std::vector<OutputClash> clashes;
};

// Plans the outputs of `inputs` under `run`. Into a folder, each input is its base name with the
// format's extension; with `run.uniqueNames`, the second and later inputs of a name, in input
// order, get the first free "NAME-2", "NAME-3", ... instead, so the names are the same whatever
// the order the imports finish in. An output that is an input of the run (by device and inode,
// through links and second names alike) is refused: its own input unless `run.force`, another
// input that is imported always, since that input is read at a time -j does not fix.
OutputPlan planOutputs(const OutputSettings& run, const std::vector<PlannedInput>& inputs);

// What standard output (--output -) is called where the report names it.
inline constexpr const char* standardOutputName = "<stdout>";

// The extension `format` writes: ".stl", ".ply", ".obj", ".off".
const char* extensionOf(MeshFormat format) noexcept;

// The extension of the files written into the folder `settings` names: ".png" for pictures, the
// format's for meshes.
const char* outputExtension(const OutputSettings& settings) noexcept;

// The file the mesh of the input named `shownAs` is written to.
std::string outputPathFor(const OutputSettings& settings, const std::string& shownAs);

// Where a file the run writes for an input is put, and what came of it.
struct PlacedFile {
    bool replaced = false;  // a file of that name was there and is replaced
    std::string linkTarget; // the file a link of that name names, written through
    std::string failure;    // why nothing was written
};

// Writes the file `path` names for the input at `inputPath` through `write` (given the file to
// write, it returns what went wrong or the empty string), once the folder `settings` names is
// made: a link is written through (the file it names is replaced and the link stays), and a
// folder, the input file and a read-only file are refused (the last two unless forced).
PlacedFile placeFile(const OutputSettings& settings, const std::string& inputPath,
                     const std::string& path,
                     const std::function<std::string(const std::string& file)>& write);

// One entry per triangle of a mesh of those measures, nonzero for the triangles to write turned:
// those of a closed, consistently wound shell wound the wrong way for how it nests (a part
// facing inwards, a void facing outwards; see applyNesting()). Counts those shells, the voids
// among them and the shells written as imported (open or inconsistent) into `record`. With
// `storedInwards` (the import's triangles may run against the file's facets, as the binary
// reader stores a facet about its normal), those open or inconsistent shells are turned too,
// so that they are written the way the file has them, unless most closed shells needed no turn
// (a file whose normals run against its corners, which the reader stores as read).
std::vector<unsigned char> outwardFlips(const MeshMeasures& measures,
                                        const std::vector<std::uint32_t>& shellOf,
                                        OutputRecord& record, bool storedInwards = false);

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

// The piece of `mesh` named `name`, its arrays viewed.
MeshPiece viewPiece(std::string name, const znGeom::CompactMesh& mesh,
                    std::span<const unsigned char> flip);

// Writes `pieces` for the input file at `inputPath` (named `shownAs`) as `settings` say, with
// the binary title "stlio VERSION: TITLE". Writes nothing where the plan refused it, and refuses
// to replace the input file unless forced (the same file by device and inode, whatever its name)
// should it have become the target since. `record` holds the shell counts; it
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
