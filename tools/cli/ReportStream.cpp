/*
 * Puts out each file's report through one of two write overloads, one for a report still to be
 * rendered and one for text rendered earlier; both run begin, the output, then end. Calls must
 * come one at a time with i in file order, since the blank lines, the progress count and the order
 * on the shared stream depend on it. finish comes last and closes the document or summary, then
 * the page.
 */
#include "ReportStream.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "HtmlPage.h"
#include "JsonReport.h"
#include "PathText.h"
#include "TextReport.h"

namespace stlio {

namespace {

void putText(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

} // namespace

ReportStream::ReportStream(const ReportStyle& style, const StlOptions& options, std::size_t files,
                           FilesProgress& progress, bool writes, std::FILE* out, PageFile* page)
    : style(style), files(files), out(out), progress(progress), page(page), summary(writes) {
    if (style.form == ReportForm::Json) {
        // Engaged for the Json form alone; later code tests `document` where it needs to know that
        // form.
        document.emplace(out, runJsonIndent);
        beginRunJson(*document, options);
    }
}

void ReportStream::begin(std::size_t i) {
    progress.wipe();
    // Blank lines separate text reports: with three files, one goes before files 1 and 2 and none
    // before file 0.
    if (style.form == ReportForm::Text && i > 0)
        std::fputc('\n', out);
}

void ReportStream::end(std::size_t i, const ReportTally& tally) {
    // Keeps the highest status so far: files ending in 0, 2 and 1 leave 2.
    status = std::max(status, static_cast<int>(tally.exitStatus));
    summary.add(tally.outcome, tally.triangles, tally.written);
    progress.show(i + 1);
}

void ReportStream::write(std::size_t i, const FileReport& report) {
    begin(i);
    switch (style.form) {
    case ReportForm::Text:
        printTextReport(out, report, {style.log, style.tree, style.oneTerminal});
        break;
    case ReportForm::Json:
        writeFileJson(*document, report, style.tree);
        document->flush();
        break;
    case ReportForm::JsonLines: {
        JsonWriter line(out, JsonWriter::compact);
        writeFileJson(line, report, style.tree);
        line.endLine();
        break;
    }
    }
    // The report and the failure line may go to one terminal: keep them in order.
    std::fflush(out);
    printErrorLines(stderr, report, style);
    if (page)
        page->write(pageEntry(report));
    end(i, tallyOf(report));
}

// `rendered.err` was filtered by the style when it was rendered, so it goes out unconditionally; a
// JSON line already carries its newline.
void ReportStream::write(std::size_t i, const RenderedReport& rendered) {
    begin(i);
    if (document)
        document->rendered(rendered.out);
    else
        putText(out, rendered.out);
    std::fflush(out);
    putText(stderr, rendered.err);
    if (page)
        page->write(rendered.page);
    end(i, rendered.tally);
}

int ReportStream::finish() {
    progress.wipe();
    if (document) {
        endRunJson(*document, status);
        document->flush();
    } else if (style.form == ReportForm::Text && files > 1) {
        std::fputc('\n', out);
        summary.print(out);
    }
    if (page) {
        page->write(pageEnd());
        if (const std::string& failure = page->commit(); !failure.empty()) {
            // Flushed first so that on a shared terminal the failure line follows the summary.
            std::fflush(out);
            fmt::print(stderr, "stlio: --html {}: {}\n", printablePath(page->path()), failure);
            status = std::max(status, static_cast<int>(exitNotOpened));
        }
    }
    return status;
}

} // namespace stlio
