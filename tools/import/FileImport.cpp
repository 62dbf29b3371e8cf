#include "FileImport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stlImport.h>
#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znModelDefn/all.h>
#include <znModelDefn/options.h>

// The one use of the host stand-in beyond the host contract: what the clean-up did. Without it
// the report has no clean-up counts, and the rest stands as it is.
#if STLIO_TOOL_STAND_IN_EXTENSION
#include <znGeom/StandInExtension.h>
#endif

#include "FailureReason.h"
#include "LogLines.h"
#include "ReportWords.h"
#include "ShellNesting.h"
#include "SolidSplit.h"
#include "TitleText.h"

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
// That costs the merge a pass over the triangles, which an import whose model is kept, not
// reported on, does not pay.
void startCleanupRecord(bool wanted) noexcept {
    znGeom::resetMeshAlgorithmStats();
    znGeom::countWrittenDegenerate(wanted);
}

std::optional<CleanupCounts> cleanupRecord() {
    const znGeom::MeshAlgorithmStats& done = znGeom::meshAlgorithmStats();
    return CleanupCounts{done.verticesMerged, done.degenerateRemoved, done.degenerateWritten,
                         done.duplicatesRemoved, done.unusedVerticesRemoved};
}
#else
void startCleanupRecord(bool) noexcept {}

std::optional<CleanupCounts> cleanupRecord() {
    return std::nullopt;
}
#endif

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

// The first mesh below `item`, as the model tree lists it; null when there is none.
const znGeom::CompactMesh* firstMeshOf(const znModelDefn::geometric_representation_item& item) {
    if (const auto* set = dynamic_cast<const znModelDefn::geometric_set*>(&item)) {
        for (int i = 0; i < set->getNumItems(); ++i)
            if (const auto& child = set->getItem(i))
                if (const znGeom::CompactMesh* mesh = firstMeshOf(*child))
                    return mesh;
    } else if (const auto* meshItem = dynamic_cast<const znModelDefn::geometric_mesh*>(&item)) {
        if (const auto& detail = meshItem->getDetail())
            if (const auto& data = detail->getMeshData())
                for (int i = 0; i < data->getNumMeshes(); ++i)
                    if (const auto& wrapper = data->getMesh(i))
                        if (const auto& mesh = wrapper->getMesh())
                            return mesh.get();
    }
    return nullptr;
}

// The first mesh below the product shapes of `m`, the one summarizeModel() lists first, found
// without building the tree the report shows; null when there is none.
const znGeom::CompactMesh* firstMesh(const znModelDefn::model& m) {
    for (int i = 0; i < m.modelProduct.getNumProductShapes(); ++i) {
        const auto& product = m.modelProduct.getProductShape(i);
        const auto* shape = product
                                ? dynamic_cast<const znModelDefn::geometric_shape_representation*>(
                                      product->getShape().get())
                                : nullptr;
        for (int j = 0; shape && j < shape->getNumItems(); ++j)
            if (const auto& item = shape->getItem(j))
                if (const znGeom::CompactMesh* mesh = firstMeshOf(*item))
                    return mesh;
    }
    return nullptr;
}

// Where an import reads: a byte range of a descriptor the tool holds open, or (no descriptor)
// the file of the import's name, which the importer opens itself.
struct ImportFrom {
    int descriptor = -1;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

void runImport(const ImportFrom& from, const std::string& name, const ImportSettings& settings,
               FileReport& report, znTranslatorStl::stlFacts& facts, const MeshSink& sink) {
    std::unique_ptr<ImportWatch> watch =
        settings.watch
            ? settings.watch(name, from.descriptor >= 0 ? static_cast<long long>(from.length) : 0)
            : nullptr;

    znTranslatorStl::stlImport importer;
    // The group's tolerance goes into the importer before the import logs and uses it.
    importer.mergeVerticesTolerance();
    const znOS::Filename filename{znString::IString(name.c_str())};
    const bool analysed = !settings.keepModel;
    startCleanupRecord(analysed);
    const auto model =
        from.descriptor >= 0
            ? importer.importSTL(
                  znTranslatorStl::stlSource{from.descriptor, from.offset, from.length}, filename)
            : importer.importSTL(filename);
    const std::optional<CleanupCounts> cleanup =
        analysed ? cleanupRecord() : std::optional<CleanupCounts>();
    watch.reset();
    facts = importer.getFacts();

    report.importError = importer.getError();
    if (!model) {
        report.outcome = Outcome::NotOpened;
        report.errorMessage = importer.getImportErrorMessage().c_str();
        const Explanation why = explainRefusal(facts, report.importError);
        report.reason = why.reason;
        report.hint = why.hint;
        return;
    }
    report.classified = true;
    report.cleanup = cleanup;
    report.binary = facts.form == znTranslatorStl::stlForm::binary;
    report.trianglesRead = facts.facetsStored;
    report.verticesRead = facts.cornersStored;
    report.title = escapeUnprintable(facts.title);
    if (report.binary)
        report.zeroNormalFacets = facts.zeroNormalFacets;
    if (!analysed) {
        // The model is handed over without its summary, which the report alone needs.
        const znGeom::CompactMesh* mesh = firstMesh(*model);
        report.outcome = mesh ? Outcome::Complete : Outcome::Malformed;
        if (mesh)
            settings.keepModel(model, *mesh);
        return;
    }
    report.model = summarizeModel(*model);
    if (report.model->productShapes == 0 || report.model->meshes.empty()) {
        report.outcome = Outcome::Malformed; // explained by the caller, from the facts
        return;
    }
    const znGeom::CompactMesh& mesh = *report.model->meshes.front();
    // The shells' nesting decides which way each should face, for the report and the writers.
    std::vector<std::uint32_t> shellOf;
    report.mesh = measureMesh(mesh, shellOf);
    applyNesting(nestShells(mesh, *report.mesh, shellOf), *report.mesh);
    report.outcome = Outcome::Complete;
    warnAboutTolerance(settings.options, report);
    if (sink)
        sink(mesh, shellOf, report);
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

// One import named `name`, its mesh handed to `sink` where there is one; `facts` is what the
// import learnt about its file.
FileReport importWhole(const ImportFrom& from, const std::string& name,
                       const ImportSettings& settings, const MeshSink& sink,
                       znTranslatorStl::stlFacts& facts) {
    FileReport report;
    report.path = name;
    LogLines log;
    try {
        runImport(from, name, settings, report, facts, sink);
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
        const NoProductExplanation why = explainNoProduct(facts);
        report.outcome = why.outcome;
        report.reason = why.reason;
        report.hint = why.hint;
    }
    return report;
}

// Writes the mesh of the import of `name` whole, as the import built it.
MeshSink writerFor(const OutputSettings& output, const std::string& name) {
    return [&output, &name](const znGeom::CompactMesh& mesh,
                            const std::vector<std::uint32_t>& shellOf, FileReport& report) {
        OutputRecord record;
        const std::vector<unsigned char> flip = outwardFlips(*report.mesh, shellOf, record);
        const MeshPiece piece = viewPiece(report.title, mesh, flip);
        writeOutput(output, name, name, {&piece, 1}, report.title, std::move(record), report);
    };
}

// The kind of file a read could block on, in words; null for a regular file or a folder.
const char* blockingKind(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return nullptr;
}

// A descriptor the tool opened, closed when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Each solid of the source `from` imported on its own, in place, under `shownAs` and its name,
// and with an output, the complete ones written together, each under its name.
FileReport importSolids(const ImportFrom& from, const std::string& shownAs,
                        const std::vector<znTranslatorStl::stlSolid>& solids,
                        const ImportSettings& settings) {
    std::vector<FileReport> reports;
    std::vector<HeldPiece> held;
    OutputRecord record;
    const MeshSink keep = [&](const znGeom::CompactMesh& mesh,
                              const std::vector<std::uint32_t>& shellOf, FileReport& report) {
        std::vector<unsigned char> flip = outwardFlips(*report.mesh, shellOf, record);
        held.push_back(holdPiece(solids[reports.size()].name, mesh, std::move(flip)));
    };
    for (const znTranslatorStl::stlSolid& solid : solids) {
        const int index = static_cast<int>(reports.size()) + 1;
        // The solid's bytes, which the reader found in the source.
        const ImportFrom range{from.descriptor, from.offset + solid.firstByte,
                               solid.endByte - solid.firstByte};
        znTranslatorStl::stlFacts ignored;
        FileReport report = importWhole(range, solidShownAs(shownAs, index, solid.name), settings,
                                        settings.output ? keep : MeshSink(), ignored);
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
        writeOutput(*settings.output, shownAs, shownAs, pieces, title, std::move(record), report);
    }
    return report;
}

// The import of `from` under `name`, and where the file holds several ASCII solids, which the
// importer refuses, what to say of them or (--split-solids) the import of each.
FileReport importSource(const ImportFrom& from, const std::string& name,
                        const ImportSettings& settings) {
    znTranslatorStl::stlFacts facts;
    FileReport report =
        importWhole(from, name, settings,
                    settings.output ? writerFor(*settings.output, name) : MeshSink(), facts);
    if (report.outcome != Outcome::Malformed || !report.classified || report.binary ||
        facts.solids.size() < 2)
        return report;
    if (settings.splitSolids) {
        if (from.descriptor >= 0)
            return importSolids(from, name, facts.solids, settings);
        // The importer opened the file by name: the solids are read from one opening of it.
        const Descriptor input{::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)};
        if (input.fd >= 0)
            return importSolids({input.fd, 0, 0}, name, facts.solids, settings);
    }
    report.reason = severalSolidsReason(report.reason, facts);
    if (stoppedAfterTheFirst(facts))
        report.hint = splitSolidsHint;
    return report;
}

// The report on `path`, which is `what` (a blockingKind()) and is not read.
FileReport notRegularReport(const std::string& path, const char* what) {
    FileReport report;
    report.path = path;
    report.outcome = Outcome::NotOpened;
    report.reason = explainNotRegular(what).reason;
    return report;
}

} // namespace

FileReport importFile(const std::string& path, const ImportSettings& settings) {
    struct stat info {};
    // The input is opened once, and every import of it (the whole file, each of its solids) reads
    // that descriptor. Opening does not wait for a pipe's writer, and a pipe, socket or device is
    // refused without a read, which could block.
    const Descriptor input{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    ImportFrom from;
    if (input.fd >= 0 && ::fstat(input.fd, &info) == 0) {
        if (const char* what = blockingKind(info.st_mode))
            return notRegularReport(path, what);
        // A regular file is read as the importer reads one it opens: blocking.
        const int flags = ::fcntl(input.fd, F_GETFL);
        if (S_ISREG(info.st_mode) && info.st_size > 0 && flags >= 0 &&
            ::fcntl(input.fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
            from = {input.fd, 0, static_cast<std::uint64_t>(info.st_size)};
    }
    // Otherwise the importer opens the name itself: it tells why a file cannot be opened, and
    // reads a file the file system sizes at 0 (as files under /proc) for what is there.
    return importSource(from, path, settings);
}

FileReport importOpenInput(const OpenInput& input, const ImportSettings& settings) {
    return importSource({input.descriptor, input.offset, input.length}, input.name, settings);
}

} // namespace stlio
