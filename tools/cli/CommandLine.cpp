#include "CommandLine.h"

#include <cmath>
#include <limits>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "ExitStatus.h"

namespace stlio {

namespace {

constexpr const char* helpFooter = R"(Exit status:
  0   every file gave a complete model
  1   a file could not be opened or is not STL (missing, a directory, unreadable, too short)
  2   a file's STL data was malformed: the model has no product
  3   a file is too large for the importer (counts beyond an int), or it ran out of memory
  64  the command line was wrong
  With several files the highest status applies.

Examples:
  stlio                          import the bundled sample bracket and report on it
  stlio part.stl                 report on one file: format, counts, size, area, volume, edges
  stlio --tree part.stl          the same, and the whole model tree the import built
  stlio --no-merge part.stl      keep every facet's own vertices (compaction only)
  stlio --tolerance 0.01 *.stl   merge vertices closer than 0.01
  stlio --json a.stl b.stl | jq '.files[].mesh.closed'
  stlio - < part.stl             read the file from standard input
  stlio -j 8 parts/              every .stl file under the folder, 8 at a time, and a summary
  stlio -j 8 --jsonl parts/ > parts.jsonl   one JSON line per file, in order
)";

// A tolerance is a finite number, zero or more.
const CLI::Validator toleranceCheck(
    [](std::string& text) -> std::string {
        try {
            std::size_t used = 0;
            const double value = std::stod(text, &used);
            if (used != text.size())
                return fmt::format("'{}' is not a number", text);
            if (!std::isfinite(value) || value < 0)
                return fmt::format("'{}' is not a finite number of 0 or more", text);
            // The importer holds the tolerance as a float.
            if (value > std::numeric_limits<float>::max())
                return fmt::format("'{}' is beyond the float range (at most {:g})", text,
                                   std::numeric_limits<float>::max());
        } catch (const std::exception&) {
            return fmt::format("'{}' is not a number", text);
        }
        return {};
    },
    "");

// Files imported at once: a whole number from 1 to maxJobs.
constexpr int maxJobs = 1024;
const CLI::Validator jobsCheck(
    [](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.size() <= 4 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(text) < 1 || std::stoi(text) > maxJobs)
            return fmt::format("'{}' is not a whole number from 1 to {}", text, maxJobs);
        return {};
    },
    "");

} // namespace

int parseCommandLine(int argc, char** argv, ToolOptions& options) {
    CLI::App app("stlio: imports STL files (ASCII or binary) through libSTLIO, cleans each mesh\n"
                 "as the \"stl\" options say, and reports on the model that was built.",
                 "stlio");
    app.set_version_flag("--version", "stlio " STLIO_VERSION, "Print the version and exit");
    app.footer(helpFooter);

    bool noMerge = false;
    bool keepDuplicates = false;
    app.add_option(
           "FILE", options.files,
           "STL files or folders to import ('-' for standard input); without one, the bundled "
           "sample")
        ->type_name("");
    app.add_flag("--no-merge", noMerge,
                 "Compact the mesh only, merging no vertices (wantMergeVertices off)");
    app.add_flag("--keep-duplicates", keepDuplicates,
                 "Keep duplicate triangles (wantDeleteDuplicateTris off)");
    CLI::Option* tolerance =
        app.add_option("--tolerance", options.stl.tolerance,
                       "Merge vertices closer than T (mergeVerticesTolerance; default 1e-05)")
            ->type_name("T")
            ->check(toleranceCheck);
    app.add_flag("--tree", options.tree, "Print the whole model tree of each import");
    app.add_flag("--json", options.json,
                 "Print one JSON document for the run; log lines go into it");
    app.add_flag("-q,--quiet", options.quiet, "Leave out the importer's log lines");
    CLI::Option* jsonLines =
        app.add_flag("--jsonl", options.jsonLines,
                     "Print one JSON document per file, one a line, as each file is done");
    app.add_option("-j,--jobs", options.jobs,
                   "Import up to N files at once; the output stays in the order of the files")
        ->type_name("N")
        ->check(jobsCheck);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)
            return app.exit(e); // --help or --version: printed on standard output
        fmt::print(stderr, "stlio: {}\nRun 'stlio --help' for the options.\n", e.what());
        return exitUsage;
    }
    if (noMerge && tolerance->count() > 0) {
        fmt::print(stderr, "stlio: --tolerance with --no-merge: no vertices are merged, so no "
                           "tolerance applies\nRun 'stlio --help' for the options.\n");
        return exitUsage;
    }
    if (options.json && jsonLines->count() > 0) {
        fmt::print(stderr, "stlio: --json with --jsonl: choose one document for the run or one "
                           "a file\nRun 'stlio --help' for the options.\n");
        return exitUsage;
    }
    options.stl.mergeVertices = !noMerge;
    options.stl.deleteDuplicates = !keepDuplicates;
    return -1;
}

} // namespace stlio
