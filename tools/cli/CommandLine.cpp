/*
 * Turns the argument vector into a ToolOptions, or into a message and an exit status. CLI11 first
 * checks single values through the validators here and stores them, some straight in the options
 * and some in locals. Rules that span several options follow the parse, since they need to know
 * which options were given. The output settings are then worked out from the target, the inputs
 * and the format together, and the repair settings are copied over only when repair is asked for.
 * The first rule broken ends the run with the usage status.
 */
#include "CommandLine.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include "ExitStatus.h"
#include "PathText.h"

namespace stlio {

namespace {

// Hand-written text: nothing derives it from the options registered below or from the exit
// constants, so a renamed option or a changed status has to be edited here too.
constexpr const char* helpFooter = R"(Exit status:
  0   every file gave a complete model
  1   a file could not be opened or is not STL (missing, a directory, unreadable, too short,
      a folder that cannot be read, a link to nothing) or an output file could not be written
  2   a file's STL data was malformed: the model has no product
  3   a file is too large for the importer (counts beyond an int), or it ran out of memory
  64  the command line was wrong, or two inputs would be written to one --output file
  With several files the highest status applies. Interrupted (SIGINT, SIGTERM, SIGHUP), stlio
  removes the files it was writing and ends as killed by the signal (130, 143, 129 in a shell).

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
  stlio -o clean.stl part.stl    write the cleaned mesh as binary STL, facing outwards
  stlio -q -o - --format off - < in.stl > out.off
                                 a filter: the mesh on standard output, the report on
                                 standard error
  stlio -o out/ --format ply *.stl
                                 write each file's mesh as out/NAME.ply
  stlio -o out/ --unique-names a/ b/
                                 each into out/, as part.stl, part-2.stl where names repeat
  stlio --split-solids cfd.stl   import each solid of a file of several on its own
  stlio --repair part.stl -o fixed.stl
                                 close cracks and holes, fix the winding and write the part
)";

// A tolerance is a finite number, zero or more.
const CLI::Validator toleranceCheck(
    [](std::string& text) -> std::string {
        // std::stod reports text with no leading number, and a number beyond double such as 1e999,
        // by throwing. Both end in the catch below, so no exception leaves the validator.
        try {
            std::size_t used = 0;
            const double value = std::stod(text, &used);
            // stod stops at the first character it cannot use: for "0.01mm" it returns 0.01 with
            // `used` at 4 of 6, and only this comparison refuses the rest.
            if (used != text.size())
                return fmt::format("'{}' is not a number", text);
            // stod also accepts "nan" and "inf". A NaN compares false with everything, so `value <
            // 0` alone would let it through.
            if (!std::isfinite(value) || value < 0)
                return fmt::format("'{}' is not a finite number of 0 or more", text);
            // The importer holds the tolerance as a float.
            if (value > std::numeric_limits<float>::max())
                return fmt::format("'{}' is beyond the float range (at most {:g})", text,
                                   std::numeric_limits<float>::max());
        } catch (const std::exception&) {
            return fmt::format("'{}' is not a number", text);
        }
        // To CLI11 an empty string from a validator means the value is accepted; other text is the
        // error message.
        return {};
    },
    "");

// Files imported at once: a whole number from 1 to maxJobs.
constexpr int maxJobs = 1024;
// CLI11 runs this on the text before converting it, so options.jobs is only ever set from a value
// in the range.
const CLI::Validator jobsCheck(
    [](std::string& text) -> std::string {
        // At most four digits and nothing else, so std::stoi below can neither throw nor overflow.
        // Signs, spaces and "8.5" fail here; "0008" passes as 8, while "00008" is too long.
        const bool digits = !text.empty() && text.size() <= 4 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        // The digit test has to come first: the short circuit keeps std::stoi away from text it
        // would throw on.
        if (!digits || std::stoi(text) < 1 || std::stoi(text) > maxJobs)
            return fmt::format("'{}' is not a whole number from 1 to {}", text, maxJobs);
        return {};
    },
    "");

// resolveOutput() puts a dot before the chosen name and looks it up as an extension, so each entry
// must be one formatOfPath() knows. An unknown one would leave the format unset and fall back to
// STL without a message.
const std::vector<std::string> formatNames = {"stl", "ply", "obj", "off"};

// An output folder: named so (a trailing '/', an existing folder) or wanted by several inputs.
bool wantsFolder(const std::string& target, const std::vector<std::string>& files) {
    namespace fs = std::filesystem;
    // The error_code overloads return false instead of throwing, so a target that does not exist
    // counts as a folder only by its trailing '/' or because of the inputs.
    std::error_code error;
    if (target.ends_with('/') || fs::is_directory(target, error))
        return true;
    if (files.size() > 1)
        return true;
    // One input that is a folder may yield many meshes, so it needs a folder to write to. "-" is
    // standard input even where a folder of that name exists.
    return files.size() == 1 && files.front() != "-" && fs::is_directory(files.front(), error);
}

// `what` names paths as given: on one line, escaped as the report escapes them.
int usageError(const std::string& what) {
    fmt::print(stderr, "stlio: {}\nRun 'stlio --help' for the options.\n", printablePath(what));
    return exitUsage;
}

// The output settings from --output, --format and --ascii; a usage message where they do not
// fit together.
std::string resolveOutput(OutputSettings& output, const std::vector<std::string>& files,
                          const std::string& formatName, bool ascii) {
    // Stays empty without --format, which lets each branch below tell a format that was asked for
    // from a default.
    std::optional<MeshFormat> named;
    if (!formatName.empty())
        named = formatOfPath("." + formatName, ascii);
    // Handled before any path test, so "-" is never looked up as a folder or searched for an
    // extension.
    if (output.target == "-") {
        std::error_code error;
        // A folder counts as several inputs even when it is the only one named, because one stream
        // takes one mesh.
        if (files.size() != 1 ||
            (files.front() != "-" && std::filesystem::is_directory(files.front(), error)))
            return "--output - writes one mesh to standard output: name one FILE, not a folder "
                   "or several";
        // An explicit --format wins over --ascii here: "--format obj --ascii" gives obj, which the
        // next test then refuses.
        output.format = named.value_or(ascii ? MeshFormat::stlAscii : MeshFormat::stlBinary);
        if (ascii && output.format != MeshFormat::stlAscii)
            return "--ascii is for STL output only";
        // Only the two formats written as binary are kept off a terminal; ASCII STL, obj and off
        // may go there.
        if ((output.format == MeshFormat::stlBinary || output.format == MeshFormat::ply) &&
            ::isatty(STDOUT_FILENO))
            return "--output -: binary data is not written to a terminal; redirect standard "
                   "output, or choose --ascii or --format obj or off";
        return {};
    }
    // Kept in the settings as well as used here, so the writer follows the same decision.
    output.intoFolder = wantsFolder(output.target, files);
    if (output.intoFolder) {
        std::error_code error;
        // Reached when the inputs, not the target, called for a folder: "-o all.stl a.stl b.stl"
        // with all.stl an existing file. A target that does not exist yet passes.
        if (std::filesystem::exists(output.target, error) &&
            !std::filesystem::is_directory(output.target, error))
            return fmt::format("--output {}: with several files --output names a folder, and "
                               "this is a file",
                               output.target);
        output.format = named.value_or(ascii ? MeshFormat::stlAscii : MeshFormat::stlBinary);
    } else {
        // For a single file the extension decides, and --format may only agree with it: "-o
        // part.ply --format obj" is refused.
        const std::optional<MeshFormat> format = formatOfPath(output.target, ascii);
        if (!format)
            return fmt::format("--output {}: unknown extension; name a .stl, .ply, .obj or .off "
                               "file, or a folder ending in /",
                               output.target);
        if (named && named != format)
            return fmt::format("--output {} and --format {} disagree", output.target, formatName);
        output.format = *format;
    }
    if (ascii && output.format != MeshFormat::stlAscii)
        return "--ascii is for STL output only";
    return {};
}

} // namespace

// Returns -1 when the run should go on, otherwise the status to exit with. CLI11 writes into
// `options` while it parses, so after any other result they may be partly filled and are not to be
// used.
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
    // The option pointers are kept for count(), which tells a value that was given from a default
    // that happens to be equal. They belong to `app` and are valid only while it lives.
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

    std::string target, formatName;
    bool ascii = false, force = false, uniqueNames = false;
    CLI::Option* output =
        app.add_option("-o,--output", target,
                       "Write each cleaned mesh to FILE (.stl, .ply, .obj, .off), or into a "
                       "folder with several files; '-' is standard output, and the report then "
                       "goes to standard error")
            ->type_name("FILE");
    app.add_option("--format", formatName,
                   "The format written into an --output folder or to standard output")
        ->type_name("FMT")
        ->check(CLI::IsMember(formatNames));
    app.add_flag("--ascii", ascii, "Write STL output as ASCII, not binary");
    app.add_flag("--force", force, "Let --output replace the input file it is written for");
    app.add_flag("--unique-names", uniqueNames,
                 "Number the files of one base name apart in an --output folder");
    app.add_flag("--split-solids", options.splitSolids,
                 "Import each solid of an ASCII file of several on its own");

    // Repair values collect in locals so that options.repair is left alone unless --repair itself
    // is given.
    bool repair = false;
    RepairOptions repairOptions;
    double crackTolerance = 0.0;
    app.add_flag("--repair", repair,
                 "Repair each mesh without making it worse: close cracks, take out triangles of "
                 "no area, make the winding consistent, fill holes, turn shells outwards");
    // Read into its own double because 0 is a valid tolerance: whether the option was given is
    // asked of count(), not of the value.
    CLI::Option* crackOption =
        app.add_option("--crack-tolerance", crackTolerance,
                       "With --repair: vertices closer than D are one across a crack (default "
                       "1e-05 of the box's diagonal)")
            ->type_name("D")
            ->check(toleranceCheck);
    CLI::Option* holeOption =
        app.add_option("--max-hole-edges", repairOptions.maxHoleEdges,
                       "With --repair: fill holes of up to N edges (default 200)")
            ->type_name("N")
            ->check(CLI::Range(3LL, 100000LL));
    CLI::Option* fragmentOption =
        app.add_option("--remove-fragments", repairOptions.removeFragmentsBelow,
                       "With --repair: remove shells of fewer than N triangles (default: none)")
            ->type_name("N")
            ->check(CLI::Range(0LL, 1000000000LL));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 delivers --help and --version as exceptions too, with exit code 0. app.exit()
        // prints the text and returns that 0, which still ends the run because it is not -1.
        if (e.get_exit_code() == 0)
            return app.exit(e); // --help or --version: printed on standard output
        // CLI11 has its own code for each kind of error; they are all replaced by the one usage
        // status.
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
    // These options only modify --output. When several are given, the message names the first in
    // the order tested: "--force --format ply" reports --force.
    if (output->count() == 0 && (ascii || force || uniqueNames || !formatName.empty()))
        return usageError(
            fmt::format("{} is for --output, which is not given", ascii         ? "--ascii"
                                                                  : force       ? "--force"
                                                                  : uniqueNames ? "--unique-names"
                                                                                : "--format"));
    // The bundled sample is for a look at the tool: it is never written out over a file that
    // was named for the output and not for the input.
    if (output->count() > 0 && options.files.empty())
        return usageError(
            fmt::format("--output {} without a FILE to import: name the input too", target));
    // The settings exist only when --output was given, so an empty optional means that nothing is
    // written.
    if (output->count() > 0) {
        options.output.emplace();
        options.output->target = target;
        options.output->force = force;
        options.output->uniqueNames = uniqueNames;
        // Has to follow the parse, because the choice between file and folder depends on the
        // complete list of inputs.
        if (const std::string wrong =
                resolveOutput(*options.output, options.files, formatName, ascii);
            !wrong.empty())
            return usageError(wrong);
    }
    // The counts are added so that one test covers all three options. If neither of the first two
    // was given, the third must have been, which is why the last case needs no test.
    if (!repair && crackOption->count() + holeOption->count() + fragmentOption->count() > 0)
        return usageError(fmt::format("{} is for --repair, which is not given",
                                      crackOption->count()  ? "--crack-tolerance"
                                      : holeOption->count() ? "--max-hole-edges"
                                                            : "--remove-fragments"));
    if (repair) {
        // Left unset otherwise, so that the default relative to the mesh's size can apply; storing
        // the 0.0 of the local would look like a tolerance the user chose.
        if (crackOption->count() > 0)
            repairOptions.crackTolerance = crackTolerance;
        options.repair = repairOptions;
    }
    // The flags are phrased as negatives and the importer's settings as positives, so both are
    // inverted: with neither flag, merging and duplicate removal are on.
    options.stl.mergeVertices = !noMerge;
    options.stl.deleteDuplicates = !keepDuplicates;
    // Outside the range of exit statuses, so it cannot be mistaken for the 0 that --help returns.
    return -1;
}

} // namespace stlio
