#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ExitStatus.h"
#include "MeshStats.h"
#include "ModelTree.h"

namespace stlio {

// How the import of one file ended.
enum class Outcome {
    Complete,  // a model with its product and mesh
    Malformed, // the file opened as STL but its data was malformed: a model without product
    NotOpened, // the file could not be opened or classified: no model
    Internal,  // the library gave up (out of memory, an exception from the host)
};

ExitStatus exitStatusOf(Outcome outcome) noexcept;
const char* outcomeName(Outcome outcome) noexcept; // "complete", "malformed", ...

// Everything the tool learnt from importing one file.
struct FileReport {
    std::string path;
    std::vector<std::string> log; // the importer's lines, in order
    Outcome outcome = Outcome::NotOpened;

    // Known once the file was classified.
    bool classified = false;
    bool binary = false;
    std::string header;
    long long trianglesRead = 0;
    long long verticesRead = 0;

    // Failures: the importer's code (0 when it gave none), its message (may be empty) and what
    // went wrong in words ("no such file").
    int importError = 0;
    std::string errorMessage;
    std::string reason;

    std::optional<ModelSummary> model; // whenever the importer returned a model
    std::optional<MeshStats> mesh;     // of the model's mesh, after the clean-up
};

} // namespace stlio
