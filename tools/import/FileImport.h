#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <znBase/Reference.h>

#include "FileReport.h"
#include "MeshOutput.h"
#include "MeshRepair.h"
#include "StlOptions.h"

namespace znGeom {
class CompactMesh;
}
namespace znModelDefn {
class model;
}

namespace stlio {

// Lives while the importer works on one file: what the command line shows meanwhile.
class ImportWatch {
public:
    virtual ~ImportWatch() = default;
};

struct ImportSettings {
    // The option group the import runs with, as installStlOptions() installed it.
    StlOptions options;
    // Called as the import of the file at `path`, of `size` bytes, starts; what it returns is
    // destroyed when the importer returns. Empty, or returning null: nothing is watched.
    std::function<std::unique_ptr<ImportWatch>(const std::string& path, long long size)> watch;
    // Where the mesh of each complete import is written; none: nothing is written.
    std::optional<OutputSettings> output;
    // A file of several ASCII solids, which the importer refuses, is imported solid by solid.
    bool splitSolids = false;
    // Set: the mesh of a complete import is repaired (MeshRepair.h), the repair reported, and
    // the repaired mesh is the one written.
    std::optional<RepairOptions> repair;
    // Set: the model of a complete import is handed over here, with its mesh, and nothing of it
    // is summarized, analysed, recorded or written (no model summary, measures, clean-up counts
    // or warnings in the report), for a host that keeps the model rather than a report of it. The
    // mesh is the model's, and lives as long as a reference to the model does.
    std::function<void(const zn::Reference<znModelDefn::model>& model,
                       const znGeom::CompactMesh& mesh)>
        keepModel;
};

// Installs `options` as the host's "stl" option group, which every importer made after reads.
void installStlOptions(const StlOptions& options);

// Imports one file through the library with the "stl" option group that is installed now, and
// reports what came of it, writing its mesh where the settings ask. The file is opened once.
// Never throws; a failure is an outcome of the report.
FileReport importFile(const std::string& path, const ImportSettings& settings);

// An input the tool holds open: the bytes [offset, offset + length) of `descriptor`, imported
// under `name`, which the report, the log lines and the model are named after ("<stdin>").
struct OpenInput {
    int descriptor = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string name;
};

// Imports `input` as importFile() imports a file; the descriptor stays open.
FileReport importOpenInput(const OpenInput& input, const ImportSettings& settings);

} // namespace stlio
