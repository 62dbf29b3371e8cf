#include "FileImport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znModelDefn/options.h>

// The one use of the host stand-in beyond the host contract: what the clean-up did. Without it
// the report has no clean-up counts, and the rest stands as it is.
#if STLIO_TOOL_STAND_IN_EXTENSION
#include <znGeom/StandInExtension.h>
#endif

#include "FailureReason.h"
#include "FileFacts.h"
#include "FileProbe.h"
#include "LogLines.h"
#include "ReportWords.h"
#include "SolidSplit.h"
#include "TitleText.h"
#include "ToolImport.h"
#include "stlErrorText.h"
#include "stlFormat.h"

namespace stlio {

namespace {

// Takes the mesh of a complete import while the model lives: its measures, the shell of each
// triangle and the report so far.
using MeshSink = std::function<void(const znGeom::CompactMesh& mesh,
                                    const std::vector<std::uint32_t>& shellOf, FileReport& report)>;

#if STLIO_TOOL_STAND_IN_EXTENSION
// The stand-in records the clean-up per thread, and the import runs on this one. The merge is
// asked to tell the triangles the file wrote with equal corners from those the tolerance
// collapsed: it sees the corners as the importer read them, under the importer's own rules.
void startCleanupRecord() noexcept {
    znGeom::resetMeshAlgorithmStats();
    znGeom::countWrittenDegenerate(true);
}

std::optional<CleanupCounts> cleanupRecord() {
    const znGeom::MeshAlgorithmStats& done = znGeom::meshAlgorithmStats();
    return CleanupCounts{done.verticesMerged, done.degenerateRemoved, done.degenerateWritten,
                         done.duplicatesRemoved, done.unusedVerticesRemoved};
}
#else
void startCleanupRecord() noexcept {}

std::optional<CleanupCounts> cleanupRecord() {
    return std::nullopt;
}
#endif

// Reads what the import does not keep: the title as written, and for a binary file the facets
// with a zero normal (stored as read).
void readFileFacts(const std::string& path, FileReport& report) {
    const std::string lead = leadingBytes(path, znTranslatorStl::stlFormat::headerSize);
    report.title =
        report.binary
            ? binaryTitle(std::string_view(lead).substr(0, znTranslatorStl::stlFormat::titleSize))
            : asciiTitle(lead);
    if (report.binary)
        report.zeroNormalFacets = countZeroNormals(path, report.trianglesRead);
}

// Warns when the merge tolerance, not the file, shaped the mesh: triangles collapsed that the
// file wrote whole, or fewer vertices kept than half of what a closed surface of the facets
// read has (about one for two facets).
void warnAboutTolerance(const StlOptions& options, FileReport& report) {
    if (!options.mergeVertices || !report.mesh)
        return;
    const long long collapsed =
        report.cleanup ? report.cleanup->degenerateRemoved - report.cleanup->degenerateWritten : 0;
    const long long kept = report.mesh->vertices;
    if (collapsed > 0)
        report.warnings.push_back(
            fmt::format("the merge tolerance {} collapsed {} of {} the file writes whole",
                        floatText(options.tolerance), collapsed,
                        counted(report.trianglesRead, "triangle", "triangles")));
    const long long facets = report.mesh->triangles + std::max(collapsed, 0LL);
    if (kept < facets / 4)
        report.warnings.push_back(fmt::format(
            "the merge tolerance {} left {} of {} read, fewer than half of what {} of a "
            "closed surface need",
            floatText(options.tolerance), counted(kept, "vertex", "vertices"), report.verticesRead,
            counted(facets, "facet", "facets")));
}

void runImport(const std::string& path, const FileProbe& probe, const ImportSettings& settings,
               FileReport& report, BinaryRead& binaryRead, const MeshSink& sink) {
    std::unique_ptr<ImportWatch> watch =
        settings.watch ? settings.watch(path, probe.size) : nullptr;

    ToolImport importer;
    // The group's tolerance goes into the importer before the import logs and uses it.
    importer.mergeVerticesTolerance();
    const znOS::Filename filename{znString::IString(path.c_str())};
    startCleanupRecord();
    const auto model = importer.importSTL(filename);
    const std::optional<CleanupCounts> cleanup = cleanupRecord();
    watch.reset();

    report.importError = importer.getError();
    if (!model) {
        report.outcome = Outcome::NotOpened;
        report.errorMessage = znTranslatorStl::stlErrorText(report.importError);
        const Explanation why = explainRefusal(
            probe, report.importError, leadingBytes(path, znTranslatorStl::stlFormat::headerSize));
        report.reason = why.reason;
        report.hint = why.hint;
        return;
    }
    report.classified = true;
    report.cleanup = cleanup;
    report.binary = importer.readBinary();
    report.trianglesRead = importer.trianglesRead();
    report.verticesRead = importer.verticesRead();
    readFileFacts(path, report);
    report.model = summarizeModel(*model);
    if (report.model->productShapes == 0 || report.model->meshes.empty()) {
        // Explained once the log lines are in: the ASCII reader's error line tells why.
        report.outcome = Outcome::Malformed;
        binaryRead = {importer.headerFacets(), importer.meshDropped(), importer.meshFacets()};
        return;
    }
    const znGeom::CompactMesh& mesh = *report.model->meshes.front();
    std::vector<std::uint32_t> shellOf;
    report.mesh = sink ? measureMesh(mesh, shellOf) : measureMesh(mesh);
    report.outcome = Outcome::Complete;
    warnAboutTolerance(settings.options, report);
    if (sink)
        sink(mesh, shellOf, report);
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

void installStlOptions(const StlOptions& options) {
    znModelDefn::velmo_options values;
    values.wantMergeVertices = options.mergeVertices;
    values.mergeVerticesTolerance = options.tolerance;
    values.wantDeleteDuplicateTris = options.deleteDuplicates;
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", values);
}

namespace {

// One import of the file at `path`, its mesh handed to `sink` where there is one.
FileReport importWhole(const std::string& path, const ImportSettings& settings,
                       const std::string& shownAs, const MeshSink& sink) {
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
    BinaryRead binaryRead;
    try {
        runImport(path, probe, settings, report, binaryRead, sink);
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
        const NoProductExplanation why = explainNoProduct(
            report, binaryRead, leadingBytes(path, znTranslatorStl::stlFormat::headerSize));
        report.outcome = why.outcome;
        report.reason = why.reason;
        report.hint = why.hint;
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

// Writes the mesh of an import whole, as the import built it.
MeshSink writerFor(const OutputSettings& output, const std::string& path,
                   const std::string& shownAs) {
    return [&output, &path, &shownAs](const znGeom::CompactMesh& mesh,
                                      const std::vector<std::uint32_t>& shellOf,
                                      FileReport& report) {
        OutputRecord record;
        const std::vector<unsigned char> flip = outwardFlips(*report.mesh, shellOf, record);
        const MeshPiece piece = viewPiece(report.title, mesh, flip);
        writeOutput(output, path, shownAs, {&piece, 1}, report.title, std::move(record), report);
    };
}

// Each solid of the file at `path` imported as a file of its own, and with an output, the
// complete ones written together, each under its name.
FileReport importSolids(const std::string& path, const std::string& shownAs,
                        const std::vector<SolidRange>& solids, const ImportSettings& settings) {
    SolidFiles files(path);
    std::vector<FileReport> reports;
    std::vector<HeldPiece> held;
    OutputRecord record;
    const MeshSink keep = [&](const znGeom::CompactMesh& mesh,
                              const std::vector<std::uint32_t>& shellOf, FileReport& report) {
        std::vector<unsigned char> flip = outwardFlips(*report.mesh, shellOf, record);
        held.push_back(holdPiece(solids[reports.size()].name, mesh, std::move(flip)));
    };
    // The progress line names the solid, not the temporary file it is imported from.
    std::string name;
    ImportSettings solidSettings = settings;
    if (settings.watch)
        solidSettings.watch = [&](const std::string&, long long size) {
            return settings.watch(name, size);
        };
    for (const SolidRange& solid : solids) {
        const int index = static_cast<int>(reports.size()) + 1;
        name = solidShownAs(shownAs, index, solid.name);
        const std::string copy = files.write(solid);
        FileReport report;
        if (copy.empty()) {
            report.path = name;
            report.outcome = Outcome::Internal;
            report.reason = files.failure();
        } else {
            report = importWhole(copy, solidSettings, name, settings.output ? keep : MeshSink());
        }
        report.solid =
            SolidPlace{index, escapeUnprintable(solid.name), solid.firstLine, solid.lastLine};
        reports.push_back(std::move(report));
    }
    FileReport report = combineSolids(shownAs, std::move(reports));
    if (settings.output) {
        std::vector<MeshPiece> pieces;
        std::string title;
        for (const HeldPiece& piece : held) {
            pieces.push_back(piece.view());
            title += (title.empty() ? "" : ", ") + escapeUnprintable(piece.name);
        }
        if (held.size() < solids.size())
            report.warnings.push_back(fmt::format("{} of {} solids gave no complete model and are "
                                                  "not written",
                                                  solids.size() - held.size(), solids.size()));
        writeOutput(*settings.output, path, shownAs, pieces, title, std::move(record), report);
    }
    return report;
}

} // namespace

FileReport importFile(const std::string& path, const ImportSettings& settings,
                      const std::string& shownAs) {
    const std::string& shown = shownAs.empty() ? path : shownAs;
    FileReport report =
        importWhole(path, settings, shownAs,
                    settings.output ? writerFor(*settings.output, path, shown) : MeshSink());
    if (report.outcome != Outcome::Malformed || !report.classified || report.binary)
        return report;
    // The importer reads one solid a file: a file of several gets a reason that says so.
    const std::vector<SolidRange> solids = findSolids(path);
    if (solids.size() < 2)
        return report;
    if (settings.splitSolids)
        return importSolids(path, shown, solids, settings);
    report.reason = severalSolidsReason(report.reason, solids);
    report.hint = splitSolidsHint;
    return report;
}

} // namespace stlio
