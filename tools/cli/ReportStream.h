#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>

#include "FileReport.h"
#include "FilesProgress.h"
#include "JsonWriter.h"
#include "PageFile.h"
#include "RenderedReport.h"
#include "RunSummary.h"
#include "StlOptions.h"

namespace stlio {

// The run's reports on standard output and error, file after file in input order: the text
// reports and the summary that ends them, the JSON lines, or the run's one JSON document, each
// file's part written out when its turn comes, so that the run holds no document whole. The
// progress line is wiped before each file's report and shown again after it.
class ReportStream {
public:
    // The JSON document begins here: construct once nothing else can end the run first. The
    // report goes to `out`: standard output, or standard error where the mesh takes the other.
    // With `writes` (--output), the summary counts the meshes written. Each file's entry of the
    // report page goes into `page` where there is one, begun already.
    ReportStream(const ReportStyle& style, const StlOptions& options, std::size_t files,
                 FilesProgress& progress, bool writes, std::FILE* out, PageFile* page = nullptr);

    // File i's report written as it is made: the file whose turn has come.
    void write(std::size_t i, const FileReport& report);
    // File i's report as it was rendered while it waited for its turn.
    void write(std::size_t i, const RenderedReport& rendered);

    // Ends the run's output: the JSON document's last member, or the summary line of a text
    // report on several files, and the report page, put in place. Returns the run's exit
    // status, the highest of its files' (and 1 where the page could not be written).
    int finish();

private:
    void begin(std::size_t i);
    void end(std::size_t i, const ReportTally& tally);

    ReportStyle style;
    std::size_t files;
    std::FILE* out;
    FilesProgress& progress;
    std::optional<JsonWriter> document; // on `out`, for ReportForm::Json
    PageFile* page;
    RunSummary summary;
    int status = exitComplete;
};

} // namespace stlio
