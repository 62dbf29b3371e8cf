// stlio: imports STL files through libSTLIO and reports on what each import built.
//
// The program is a host of the library: it installs the "stl" option group from its flags,
// takes over the host's message stream to keep the importer's log lines, shows the clean-up's
// progress on a terminal, and walks each model it gets back.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "FileImport.h"
#include "ImportProgress.h"
#include "JsonReport.h"
#include "ProgressLine.h"
#include "SampleFile.h"
#include "StdinCopy.h"
#include "TextReport.h"

int main(int argc, char** argv) {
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

    stlio::installStlOptions(options.stl);

    stlio::ImportSettings settings;
    settings.options = options.stl;
    settings.output = options.output;
    settings.splitSolids = options.splitSolids;
    // A progress line only where a person watches it: never in JSON, never into a pipe.
    if (!options.json && stlio::isTerminal(stderr))
        settings.watch = [](const std::string& path, long long size) {
            return stlio::showImportProgress(stderr, path, size);
        };

    // "-" is standard input, read once into a file the importer can measure and rewind.
    std::unique_ptr<stlio::StdinCopy> stdinCopy;
    if (std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
        stdinCopy = std::make_unique<stlio::StdinCopy>();
        if (stdinCopy->path().empty()) {
            fmt::print(stderr, "stlio: <stdin>: {}\n", stdinCopy->failure());
            return stlio::exitNotOpened;
        }
    }

    // Where the report and the failure lines share a terminal, a failure is told once: in full
    // on the report's outcome line.
    const bool oneTerminal = !options.json && stlio::shareTerminal(stdout, stderr);
    int status = stlio::exitComplete;
    std::vector<nlohmann::ordered_json> files;
    bool first = true;
    for (const std::string& path : options.files) {
        const stlio::FileReport report =
            path == "-" ? stlio::importFile(stdinCopy->path(), settings, "<stdin>")
                        : stlio::importFile(path, settings);
        status = std::max(status, static_cast<int>(stlio::exitStatusOf(report)));
        if (options.json) {
            files.push_back(stlio::fileToJson(report, options.tree));
        } else {
            if (!first)
                std::fputc('\n', stdout);
            stlio::printTextReport(stdout, report, {!options.quiet, options.tree, oneTerminal});
            // The report and the failure line may go to one terminal: keep them in order.
            std::fflush(stdout);
        }
        stlio::printWarningLines(stderr, report);
        if (!oneTerminal)
            stlio::printFailureLine(stderr, report);
        first = false;
    }
    if (options.json)
        stlio::printJson(stdout, stlio::runToJson(options.stl, files, status));
    return status;
}
