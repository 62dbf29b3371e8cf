#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "MeshAnalysis.h"
#include "MeshRepair.h"
#include "ModelTree.h"

namespace stlio {

// How the import of one file ended.
enum class Outcome {
    Complete,  // a model with its product and mesh
    Malformed, // the file opened as STL but its data was malformed: a model without product
    TooLarge,  // its counts exceed what the importer can hold: a model without product
    NotOpened, // the file could not be opened or classified: no model
    Internal,  // the library gave up (out of memory, an exception from the host): no model
};

ExitStatus exitStatusOf(Outcome outcome) noexcept;
const char* outcomeName(Outcome outcome) noexcept; // "complete", "malformed", ...

// What the host's clean-up algorithms did to the mesh during one import, as the host stand-in
// records it.
struct CleanupCounts {
    long long verticesMerged = 0;    // joined to an earlier vertex
    long long degenerateRemoved = 0; // triangles that collapsed: two corners on one vertex
    // Of those, the triangles the file itself wrote with two equal corners; the rest were
    // collapsed by the merge tolerance.
    long long degenerateWritten = 0;
    long long duplicatesRemoved = 0;     // triangles that repeated an earlier one
    long long unusedVerticesRemoved = 0; // vertices no kept triangle uses
};

// What became of the mesh the run writes (--output).
struct OutputRecord {
    std::string path;   // as the user named it, with the folder where --output names one
    std::string format; // "binary STL", "ASCII STL", "PLY", "OBJ", "OFF"
    long long triangles = 0;
    long long shells = 0;
    bool replaced = false; // a file of that name was there and is replaced
    // Where `path` is a symbolic link: the file it names, which is written (the link stays).
    std::string linkTarget;
    // Closed, consistently wound shells wound the wrong way for how they nest, written turned
    // (of them the voids, turned to face inwards), and the shells written as imported because
    // they are not closed or not consistently wound.
    long long shellsTurned = 0;
    long long voidsTurned = 0;
    long long shellsAsImported = 0;
    std::string failure; // why nothing was written; empty when the file was written
};

// Where one solid of a file of several is (--split-solids): its name as the file writes it
// (printable) and its first and last line, counted from 1.
struct SolidPlace {
    int index = 0; // from 1, in file order
    std::string name;
    long long firstLine = 0;
    long long lastLine = 0;
    // The solid holds no facet, only its "solid" and "endsolid" lines: nothing to import, and
    // nothing lost. Its report is then complete, without model or mesh.
    bool empty = false;
};

// Text of a file of several solids that lies outside every solid (--split-solids): before the
// first, between two, after the last. No import reads it, so facets there are lost to the split.
struct OutsideText {
    long long firstLine = 0; // its first and last line that hold more than white space
    long long lastLine = 0;
    long long facets = 0;     // lines whose first word is "facet"
    long long facetLines = 0; // lines of facets: "facet", "outer", "vertex", "endloop", "endfacet"
    std::string where;        // "before solid 1", "between solids 1 and 2", "after solid 2"
    std::string text;         // its first line, quoted and printable, cut with "..."
};

// Everything the tool learnt from importing one file.
struct FileReport {
    std::string path;
    std::vector<std::string> log; // the importer's lines, in order
    Outcome outcome = Outcome::NotOpened;

    // Known once the file was classified.
    bool classified = false;
    bool binary = false;
    std::string title; // printable: the binary title bytes or the name on the "solid" line
    // What the reader stored: the facets whose three corners it stored, and those corners.
    long long trianglesRead = 0;
    long long verticesRead = 0;
    // Binary facets whose stored normal is zero: the importer keeps their corners as read.
    long long zeroNormalFacets = 0;
    // Absent where the host does not record what its clean-up did.
    std::optional<CleanupCounts> cleanup;
    std::vector<std::string> warnings; // about the clean-up, one sentence each

    // Failures: the importer's code (0 when it gave none), its message (may be empty) and what
    // went wrong in words ("no such file").
    int importError = 0;
    std::string errorMessage;
    std::string reason;
    std::string hint; // what the file would have needed; empty when there is nothing to add

    std::optional<ModelSummary> model; // whenever the importer returned a model
    std::optional<MeshMeasures> mesh;  // of the model's mesh, after the clean-up

    // What the repair did to the mesh (--repair): figures before and after, each step's counts.
    std::optional<RepairReport> repair;

    std::optional<OutputRecord> output; // where the run writes the mesh

    // A file of several ASCII solids imported solid by solid (--split-solids): each solid's
    // own report, in file order; the file's outcome is then the worst of theirs.
    std::vector<FileReport> solids;
    std::optional<SolidPlace> solid; // set in the report of one such solid
    // Of a file imported solid by solid: the text outside its solids, in file order.
    std::vector<OutsideText> outside;
};

// "empty" for an empty solid of a file imported solid by solid, else outcomeName(outcome).
const char* outcomeName(const FileReport& report) noexcept;

// The exit status the file gives: its outcome's, the worst of its solids', and 1 for an output
// file that could not be written.
ExitStatus exitStatusOf(const FileReport& report) noexcept;

} // namespace stlio
