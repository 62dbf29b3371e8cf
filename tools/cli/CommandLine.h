#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MeshOutput.h"
#include "MeshRepair.h"
#include "StlOptions.h"

namespace stlio {

// What the user asked for.
struct ToolOptions {
    std::vector<std::string> files; // empty: the bundled sample; a folder: its .stl files

    StlOptions stl; // the "stl" option group, as the flags set it

    bool tree = false;      // print the whole model tree
    bool json = false;      // one JSON document on standard output
    bool quiet = false;     // leave out the importer's log lines
    bool jsonLines = false; // one JSON document per file, one a line
    int jobs = 1;           // files imported at once

    std::optional<OutputSettings> output; // where the meshes are written (--output)
    bool splitSolids = false;             // import each solid of a file on its own
    std::optional<RepairOptions> repair;  // repair each mesh (--repair)
};

// Parses the command line into `options`. Returns -1 when the tool should run; otherwise the
// exit status to end with at once: 0 after --help or --version (already printed), exitUsage
// after a usage error (already explained on standard error).
int parseCommandLine(int argc, char** argv, ToolOptions& options);

} // namespace stlio
