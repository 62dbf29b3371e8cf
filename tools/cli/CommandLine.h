#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MeshOutput.h"
#include "MeshRepair.h"
#include "PictureOutput.h"
#include "StlOptions.h"

namespace stlio {

// A file manager's request for a thumbnail (--thumbnail SIZE INPUT OUTPUT): the picture of one
// file at most `size` pixels a side, and nothing else.
struct ThumbnailRequest {
    int size = 0;
    std::string input; // a path or a file: URI
    std::string output;
};

// What the user asked for.
struct ToolOptions {
    std::vector<std::string> files; // empty: the bundled sample; a folder: its .stl files

    StlOptions stl; // the "stl" option group, as the flags set it

    bool tree = false;      // print the whole model tree
    bool json = false;      // one JSON document on standard output
    bool quiet = false;     // leave out the importer's log lines
    bool jsonLines = false; // one JSON document per file, one a line
    int jobs = 1;           // files imported at once

    std::optional<OutputSettings> output;   // where the meshes are written (--output)
    std::optional<PictureSettings> picture; // where their pictures are drawn (--png)
    std::string html;                       // where the report page is written; empty: nowhere
    bool splitSolids = false;               // import each solid of a file on its own

    std::optional<RepairOptions> repair; // repair each mesh (--repair)

    std::optional<ThumbnailRequest> thumbnail; // set: the run makes this thumbnail alone
};

// Parses the command line into `options`. Returns -1 when the tool should run; otherwise the
// exit status to end with at once: 0 after --help or --version (already printed), exitUsage
// after a usage error (already explained on standard error).
int parseCommandLine(int argc, char** argv, ToolOptions& options);

} // namespace stlio
