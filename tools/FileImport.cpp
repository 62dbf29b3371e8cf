#include "FileImport.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include <fmt/format.h>

#include <znBase/Filename.h>
#include <znBase/IString.h>

#include <znGeom/StandInExtension.h>

#include "FailureReason.h"
#include "FileFacts.h"
#include "FileProbe.h"
#include "LogLines.h"
#include "ProgressLine.h"
#include "ReadWatcher.h"
#include "TitleText.h"
#include "ToolImport.h"
#include "stlErrors.h"
#include "stlFormat.h"

namespace stlio {

namespace {

CleanupCounts cleanupCounts() {
    const znGeom::MeshAlgorithmStats& done = znGeom::meshAlgorithmStats();
    return {done.verticesMerged, done.degenerateRemoved, done.duplicatesRemoved,
            done.unusedVerticesRemoved};
}

// Reads what the import does not keep: the title as written, and for a binary file the facets
// with a zero normal (stored as read) and those with corners written equal.
void readFileFacts(const std::string& path, FileReport& report) {
    const std::string lead = leadingBytes(path, znTranslatorStl::stlFormat::headerSize);
    report.title =
        report.binary
            ? binaryTitle(std::string_view(lead).substr(0, znTranslatorStl::stlFormat::titleSize))
            : asciiTitle(lead);
    if (report.binary) {
        // Equal corners matter only to tell the file's collapsed facets from the tolerance's.
        const BinaryFacetFacts facts =
            scanBinaryFacets(path, report.trianglesRead, report.cleanup.degenerateRemoved > 0);
        report.zeroNormalFacets = facts.zeroNormals;
        report.facetsWrittenDegenerate = facts.equalCorners;
    } else if (report.cleanup.degenerateRemoved > 0) {
        report.facetsWrittenDegenerate = countAsciiEqualCorners(path);
    }
}

// Warns when the merge tolerance, not the file, shaped the mesh: triangles collapsed that the
// file wrote whole, or fewer vertices kept than half of what a closed surface of the facets
// read has (about one for two facets).
void warnAboutTolerance(const ImportSettings& settings, FileReport& report) {
    if (!settings.merging || !report.mesh)
        return;
    const long long collapsed = report.cleanup.degenerateRemoved - report.facetsWrittenDegenerate;
    const long long kept = report.mesh->vertices;
    if (collapsed > 0)
        report.warnings.push_back(fmt::format(
            "the merge tolerance {:g} collapsed {} of {} triangles the file writes whole",
            settings.tolerance, collapsed, report.trianglesRead));
    if (kept < (report.mesh->triangles + std::max(collapsed, 0LL)) / 4)
        report.warnings.push_back(fmt::format(
            "the merge tolerance {:g} left {} vertices of {} read, fewer than half of what "
            "{} facets of a closed surface need",
            settings.tolerance, kept, report.verticesRead,
            report.mesh->triangles + std::max(collapsed, 0LL)));
}

void runImport(const std::string& path, const FileProbe& probe, const ImportSettings& settings,
               FileReport& report, long long& headerFacets) {
    std::unique_ptr<ProgressLine> progress;
    std::unique_ptr<ReadWatcher> reading;
    if (settings.progressTerminal && probe.size >= settings.progressMinBytes) {
        progress = std::make_unique<ProgressLine>(settings.progressTerminal);
        reading = std::make_unique<ReadWatcher>(path, probe.size, *progress);
    }

    ToolImport importer;
    // The group's tolerance goes into the importer before the import logs and uses it.
    importer.mergeVerticesTolerance();
    const znOS::Filename filename{znString::IString(path.c_str())};
    znGeom::resetMeshAlgorithmStats(); // the clean-up runs on this thread
    const auto model = importer.importSTL(filename);
    report.cleanup = cleanupCounts();
    reading.reset();
    progress.reset();

    report.importError = importer.getError();
    if (!model) {
        report.outcome = Outcome::NotOpened;
        report.errorMessage = importer.messageOf(report.importError);
        const Explanation why = explainRefusal(
            probe, report.importError, leadingBytes(path, znTranslatorStl::stlFormat::headerSize));
        report.reason = why.reason;
        report.hint = why.hint;
        return;
    }
    report.classified = true;
    report.binary = importer.readBinary();
    report.trianglesRead = importer.trianglesRead();
    report.verticesRead = importer.verticesRead();
    readFileFacts(path, report);
    report.model = summarizeModel(*model);
    if (report.model->productShapes == 0 || report.model->meshes.empty()) {
        // Explained once the log lines are in: the ASCII reader's error line tells why.
        report.outcome = Outcome::Malformed;
        headerFacets = importer.headerFacets();
        return;
    }
    report.mesh = measureMesh(*report.model->meshes.front());
    report.outcome = Outcome::Complete;
    warnAboutTolerance(settings, report);
}

// `text` with every occurrence of `from` replaced by `to`.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void renameInTree(TreeNode& node, const std::string& from, const std::string& to) {
    replaceAll(node.name, from, to);
    for (TreeNode& child : node.children)
        renameInTree(child, from, to);
}

} // namespace

FileReport importFile(const std::string& path, const ImportSettings& settings,
                      const std::string& shownAs) {
    FileReport report;
    report.path = path;
    const FileProbe probe = probeFile(path);
    if (probe.kind == FileProbe::Kind::Special) {
        // A pipe or device could block the importer's read; refuse it without opening it.
        report.outcome = Outcome::NotOpened;
        report.reason = explainRefusal(probe, 0, {}).reason;
        return report;
    }

    LogLines log;
    long long headerFacets = 0;
    try {
        runImport(path, probe, settings, report, headerFacets);
    } catch (const std::bad_alloc&) {
        report.outcome = Outcome::Internal;
        report.reason = "out of memory";
    } catch (const std::exception& e) {
        report.outcome = Outcome::Internal;
        report.reason = fmt::format("the import failed: {}", e.what());
    }
    // The report outlives the model: keep no pointer into it.
    if (report.model)
        report.model->meshes.clear();
    report.log = log.take();
    if (report.outcome == Outcome::Malformed) {
        const NoProductExplanation why = explainNoProduct(report, headerFacets);
        report.outcome = why.outcome;
        report.reason = why.reason;
    }
    if (!shownAs.empty()) {
        report.path = shownAs;
        for (std::string& line : report.log)
            replaceAll(line, path, shownAs);
        if (report.model)
            renameInTree(report.model->root, path, shownAs);
    }
    return report;
}

} // namespace stlio
