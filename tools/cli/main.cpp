// stlio: imports STL files through libSTLIO and reports on what each import built.
//
// The program is a host of the library: it installs the "stl" option group from its flags,
// takes over the host's message stream to keep the importer's log lines, shows the reading's
// and the clean-up's progress on a terminal, and walks each model it gets back. Several files may
// be imported at once on threads of its own; the library starts none, and separate importers are
// safe across threads with the option group set once before the first.

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "FileImport.h"
#include "FilesProgress.h"
#include "ImportProgress.h"
#include "InputFiles.h"
#include "Interruption.h"
#include "OrderedJobs.h"
#include "PathText.h"
#include "ProgressLine.h"
#include "RenderedReport.h"
#include "ReportStream.h"
#include "SampleFile.h"
#include "StandardInput.h"

namespace {

// Results waiting for their turn to be written, per job: enough that a slow file holds up
// no thread for long, few enough that the reports held stay small.
constexpr std::size_t windowPerJob = 4;

// An input the walk of a folder could not take in, reported as not opened without an import.
stlio::FileReport notOpened(const stlio::InputFile& input) {
    stlio::FileReport report;
    report.path = input.path;
    report.outcome = stlio::Outcome::NotOpened;
    report.reason = input.problem;
    return report;
}

std::string shownAs(const stlio::InputFile& input) {
    return input.path == "-" ? "<stdin>" : input.path;
}

// The output of each input, planned before any import; empty where two inputs would be written
// to one file, which is told as a usage error.
std::optional<std::vector<stlio::OutputSettings>>
planOutputs(const stlio::OutputSettings& run, const std::vector<stlio::InputFile>& inputs) {
    std::vector<stlio::PlannedInput> planned;
    for (const stlio::InputFile& input : inputs)
        planned.push_back(
            {shownAs(input),
             input.path == "-" ? stlio::identityOf(STDIN_FILENO) : stlio::identityOf(input.path),
             input.problem.empty()});
    stlio::OutputPlan plan = stlio::planOutputs(run, planned);
    if (plan.clashes.empty())
        return std::move(plan.outputs);
    fmt::print(
        stderr,
        "stlio: --output {}: inputs of one name would be written to one file, which would "
        "keep only the last; --unique-names numbers them apart (NAME.stl, NAME-2.stl, ...)\n",
        stlio::printablePath(run.target));
    constexpr std::size_t clashesListed = 10;
    for (std::size_t c = 0; c < plan.clashes.size() && c < clashesListed; ++c) {
        std::string line = "  " + stlio::printablePath(plan.clashes[c].path) + ":";
        const char* separator = " ";
        for (const std::size_t i : plan.clashes[c].inputs) {
            line += separator + stlio::printablePath(planned[i].shownAs);
            separator = ", ";
        }
        fmt::print(stderr, "{}\n", line);
    }
    if (plan.clashes.size() > clashesListed)
        fmt::print(stderr, "  ... and {} more files\n", plan.clashes.size() - clashesListed);
    fmt::print(stderr, "Run 'stlio --help' for the options.\n");
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process for the next allocation: the analysis then reuses the
    // pages the import freed instead of faulting in fresh zeroed ones (2,738 page faults, not
    // 9,266, on the 1M binary sphere), and the peak stays the import's own.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());

    stlio::ToolOptions options;
    if (const int status = stlio::parseCommandLine(argc, argv, options); status >= 0)
        return status;

    if (options.files.empty()) {
        const std::string sample = stlio::findSampleFile();
        if (sample.empty()) {
            fmt::print(stderr, "stlio: no FILE given and the bundled sample bracket.stl was not "
                               "found; name an STL file to import\n");
            return stlio::exitNotOpened;
        }
        options.files.push_back(sample);
    }
    // What the run writes goes into the --output folder: no walk of an input folder takes it in.
    const stlio::FileIdentity outputFolder = options.output && options.output->intoFolder
                                                 ? stlio::identityOf(options.output->target)
                                                 : stlio::FileIdentity{};
    std::vector<std::string> skipped;
    const std::vector<stlio::InputFile> inputs =
        stlio::expandInputs(options.files, outputFolder, &skipped);
    std::vector<stlio::OutputSettings> outputs;
    if (options.output) {
        std::optional<std::vector<stlio::OutputSettings>> planned =
            planOutputs(*options.output, inputs);
        if (!planned)
            return stlio::exitUsage;
        outputs = std::move(*planned);
    }
    for (const std::string& folder : skipped)
        fmt::print(stderr,
                   "stlio: {}: warning: not searched for .stl files: it is the --output "
                   "folder\n",
                   stlio::printablePath(folder));

    // An interrupted run leaves no file half-written; before any thread starts, which inherits
    // the signals blocked.
    if (options.output)
        stlio::removeWritesOnInterrupt();

    // Once, before any import: the importers made on every thread read it.
    stlio::installStlOptions(options.stl);

    // With the mesh on standard output (--output -) the report goes to standard error: a
    // text report with each failure once, on its outcome line; a JSON report alone.
    const bool meshOnStdout = options.output && options.output->target == "-";
    std::FILE* const reportOut = meshOnStdout ? stderr : stdout;
    const bool text = !options.json && !options.jsonLines;
    const stlio::ReportStyle style{options.json        ? stlio::ReportForm::Json
                                   : options.jsonLines ? stlio::ReportForm::JsonLines
                                                       : stlio::ReportForm::Text,
                                   !options.quiet, options.tree,
                                   text && (meshOnStdout || stlio::shareTerminal(stdout, stderr)),
                                   text || !meshOnStdout};
    // Progress only where a person watches it: never in JSON, never into a pipe.
    const bool watched = style.form == stlio::ReportForm::Text && stlio::isTerminal(stderr);
    stlio::ImportSettings settings;
    settings.options = options.stl;
    // settings.output: each input's own, from the plan.
    settings.splitSolids = options.splitSolids;
    settings.repair = options.repair;
    // A file's own progress takes the terminal's one line: only one import at a time.
    if (watched && options.jobs == 1)
        settings.watch = [](const std::string& path, long long size) {
            return stlio::showImportProgress(stderr, path, size);
        };

    // "-" is standard input: a file where it lies, or read once into memory, which the
    // importer can measure and read twice.
    std::unique_ptr<stlio::StandardInput> standardInput;
    if (std::any_of(inputs.begin(), inputs.end(),
                    [](const stlio::InputFile& input) { return input.path == "-"; })) {
        standardInput = std::make_unique<stlio::StandardInput>();
        if (standardInput->input().descriptor < 0) {
            fmt::print(stderr, "stlio: <stdin>: {}\n", standardInput->failure());
            return stlio::exitNotOpened;
        }
    }

    const auto importInput = [&](std::size_t i) {
        const stlio::InputFile& input = inputs[i];
        if (!input.problem.empty())
            return notOpened(input);
        stlio::ImportSettings own = settings;
        if (!outputs.empty())
            own.output = outputs[i];
        return input.path == "-" ? stlio::importOpenInput(standardInput->input(), own)
                                 : stlio::importFile(input.path, own);
    };

    stlio::FilesProgress progress(watched && inputs.size() > 1 ? stderr : nullptr, inputs.size());
    stlio::ReportStream reports(style, options.stl, inputs.size(), progress,
                                options.output.has_value(), reportOut);
    // A report whose turn has come is written as it is made; one made early waits, rendered
    // as text or kept as the report, whichever is the smaller; never as a tree of JSON values.
    const auto wait = [&](std::size_t, stlio::FileReport&& report) {
        return stlio::waitingReport(std::move(report), style);
    };
    const auto writeNow = [&](std::size_t i, stlio::FileReport&& report) {
        reports.write(i, report);
    };
    const auto writeWaiting = [&](std::size_t i, stlio::WaitingReport&& waiting) {
        std::visit([&](const auto& report) { reports.write(i, report); }, waiting);
    };
    const auto jobs = static_cast<std::size_t>(options.jobs);
    stlio::runInOrder(inputs.size(), jobs, windowPerJob * jobs, importInput, wait, writeNow,
                      writeWaiting);
    return reports.finish();
}
