#include "FileImport.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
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
#include "SourceText.h"
#include "TitleText.h"

namespace stlio {

namespace {

// Takes the mesh of a complete import while the model lives: its measures, the shell of each
// triangle and the report so far.
using MeshSink = std::function<void(const MeshPiece& mesh, const MeshMeasures& measures,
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

// The import of `from` under `importName` (which the log lines and the model's shape are named
// after), watched and reported as `report.path`; with `drawPicture`, its picture drawn where the
// settings ask for one.
void runImport(const ImportFrom& from, const std::string& importName,
               const ImportSettings& settings, FileReport& report, znTranslatorStl::stlFacts& facts,
               const MeshSink& sink, bool drawPicture) {
    std::unique_ptr<ImportWatch> watch =
        settings.watch
            ? settings.watch(report.path,
                             from.descriptor >= 0 ? static_cast<long long>(from.length) : 0)
            : nullptr;

    znTranslatorStl::stlImport importer;
    // The group's tolerance goes into the importer before the import logs and uses it.
    importer.mergeVerticesTolerance();
    const znOS::Filename filename{znString::IString(importName.c_str())};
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
        report.outcome = Outcome::NotOpened; // explained by the caller, from the facts
        report.errorMessage = importer.getImportErrorMessage().c_str();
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
    // A picture and the page mark the odd edges: the census lists them as it counts.
    std::vector<OddMeshEdge> oddEdges;
    report.mesh = settings.view || settings.picture ? measureNestedMesh(mesh, shellOf, oddEdges)
                                                    : measureNestedMesh(mesh, shellOf);
    report.outcome = Outcome::Complete;
    warnAboutTolerance(settings.options, report);
    if (settings.view)
        report.view = viewPart(mesh, *report.mesh, shellOf, oddEdges, *settings.view);
    // The picture shows the mesh as the file holds it, its defects marked, before any repair.
    if (settings.picture && drawPicture)
        writePicture(*settings.picture, report.path, report.path, mesh,
                     findDefects(*report.mesh, shellOf, oddEdges,
                                 storedInwards(report.binary, report.trianglesRead,
                                               report.zeroNormalFacets)),
                     report);
    if (settings.repair) {
        // The repaired mesh, measured as it is repaired, is the one handed on.
        const float* xyz = mesh.getVerticesRaw();
        const int* corners = mesh.getTrianglesRaw();
        RepairMesh work{{xyz, xyz + 3 * static_cast<std::size_t>(mesh.getNumVertices())},
                        {corners, corners + 3 * static_cast<std::size_t>(mesh.getNumTriangles())}};
        MeshMeasures measures = *report.mesh;
        report.repair = repairMesh(work, *settings.repair, &measures, &shellOf);
        if (sink)
            sink({{}, work.vertices, work.triangles, {}}, measures, shellOf, report);
    } else if (sink) {
        sink(viewPiece({}, mesh, {}), *report.mesh, shellOf, report);
    }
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

// A descriptor the tool opened, closed when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Where a source lies in its file, for the words of a failure: its first and last line there,
// and whether it is one solid of the file.
struct SourcePlace {
    long long firstLine = 1;
    long long lastLine = 0; // 0: the source is the whole file
};

// What the words of a failure of the import of `from` (the file at `path` where there is no
// descriptor) need beside the facts, read again where the facts point.
SourceLook lookAt(const ImportFrom& from, const std::string& path,
                  const znTranslatorStl::stlFacts& facts, const SourcePlace& place) {
    using znTranslatorStl::stlFailure;
    SourceLook look;
    look.firstLine = place.firstLine;
    look.lastLine = place.lastLine;
    look.solidOfFile = place.lastLine > 0;
    constexpr std::uint64_t beginningBytes = 4096;
    const bool wantsBeginning =
        facts.failure == stlFailure::unknownForm || facts.failure == stlFailure::expectedSolid;
    const bool wantsLine = facts.failureByte >= 0;
    if (!wantsBeginning && !wantsLine)
        return look;
    const Descriptor opened{
        from.descriptor >= 0 ? -1
                             : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    const int fd = from.descriptor >= 0 ? from.descriptor : opened.fd;
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return look;
    const std::uint64_t offset = from.descriptor >= 0 ? from.offset : 0;
    const std::uint64_t length =
        from.descriptor >= 0 ? from.length : static_cast<std::uint64_t>(info.st_size);
    if (wantsBeginning) {
        look.beginning = readBytes(fd, offset, std::min(length, beginningBytes));
        look.beginningWhole = look.beginning.size() == length;
    }
    if (wantsLine) {
        const auto at = static_cast<std::uint64_t>(facts.failureByte);
        look.failed = lineAround(fd, offset + at);
        if (!look.failed->goesOn) {
            const std::uint64_t end = at - look.failed->before + look.failed->length;
            look.failedIsLast = end >= length || onlyWhiteSpace(fd, offset + end, offset + length);
        }
        if (facts.failure == stlFailure::verticesDiffer ||
            facts.failure == stlFailure::trianglesDiffer)
            look.outside = textOutsideSolids(fd, offset, facts);
    }
    return look;
}

// One import reported as `name` and imported under `importName`, its mesh handed to `sink`
// where there is one; `facts` is what the import learnt about its file, and `place` where the
// source lies in its file.
FileReport importWhole(const ImportFrom& from, const std::string& name,
                       const std::string& importName, const ImportSettings& settings,
                       const MeshSink& sink, znTranslatorStl::stlFacts& facts,
                       const SourcePlace& place = {}) {
    FileReport report;
    report.path = name;
    LogLines log;
    try {
        // The solids of a file are drawn together, once they are welded.
        runImport(from, importName, settings, report, facts, sink, place.lastLine == 0);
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
    if (report.outcome == Outcome::NotOpened && report.reason.empty()) {
        const Explanation why =
            explainRefusal(facts, report.importError, lookAt(from, name, facts, place));
        report.reason = why.reason;
        report.hint = why.hint;
    }
    if (report.outcome == Outcome::Malformed) {
        const NoProductExplanation why = explainNoProduct(facts, lookAt(from, name, facts, place));
        report.outcome = why.outcome;
        report.reason = why.reason;
        report.hint = why.hint;
    }
    return report;
}

// The first facet of the file (the source `from`, or the file at `path` where there is no
// descriptor) that has a NaN or infinite coordinate, in words: "facet 2 of the file (line 13)";
// empty where none is found.
std::string nonFiniteFacet(const ImportFrom& from, const std::string& path, bool binary) {
    const Descriptor opened{
        from.descriptor >= 0 ? -1
                             : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    const int fd = from.descriptor >= 0 ? from.descriptor : opened.fd;
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const std::uint64_t offset = from.descriptor >= 0 ? from.offset : 0;
    const auto size = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t length =
        from.descriptor >= 0 && from.length > 0 ? from.length : size - std::min(offset, size);
    const FacetPlace place = firstNonFiniteFacet(fd, offset, length, binary);
    if (place.facet == 0)
        return {};
    if (place.line == 0)
        return fmt::format("facet {} of the file", place.facet);
    return fmt::format("facet {} of the file (line {})", place.facet, place.line);
}

// Writes the mesh of the import of `name` (from `from`) whole, as the import built it.
MeshSink writerFor(const OutputSettings& output, const std::string& name, const ImportFrom& from) {
    return [&output, &name, from](const MeshPiece& mesh, const MeshMeasures& measures,
                                  const std::vector<std::uint32_t>& shellOf, FileReport& report) {
        OutputRecord record;
        // Shells that are not turned by their nesting are written as the file has them.
        const std::vector<unsigned char> flip = outwardFlips(
            measures, shellOf, record,
            storedInwards(report.binary, report.trianglesRead, report.zeroNormalFacets));
        MeshPiece piece = mesh;
        piece.name = report.title;
        piece.flip = flip;
        const bool binary = report.binary;
        writeOutput(output, name, name, {&piece, 1}, report.title, std::move(record), report,
                    [&] { return nonFiniteFacet(from, name, binary); });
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

// Whether the importer's opening takes `lead`, the first bytes of a source of `length` bytes, for
// ASCII STL, as it decides: 84 bytes at least, a size that does not fit binary STL, and "solid"
// in small letters before the first zero byte (or the text before it "solid" in any case).
bool opensAsAscii(std::string_view lead, std::uint64_t length) {
    constexpr std::size_t header = 84;
    if (lead.size() < header)
        return false;
    std::uint32_t count = 0;
    for (int i = 3; i >= 0; --i)
        count = count << 8 | static_cast<unsigned char>(lead[80 + static_cast<std::size_t>(i)]);
    if (length == header + 50 * static_cast<std::uint64_t>(count))
        return false;
    const std::string_view text = lead.substr(0, lead.find('\0'));
    if (text.find("solid") != std::string_view::npos)
        return true;
    if (text.size() != 5)
        return false;
    for (std::size_t i = 0; i < 5; ++i)
        if ((text[i] | 0x20) != "solid"[i])
            return false;
    return true;
}

// An anonymous file in memory holding `bytes`; -1 where none can be made.
int heldInMemory(const std::string& bytes) {
    const int fd = ::memfd_create("solid", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (std::size_t put = 0; put < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        put += static_cast<std::size_t>(n);
    }
    return fd;
}

// Where the solid `solid` of the source `file` is imported from: its byte range, read in place;
// or, where the importer's opening would refuse that range on its own (its keyword not in small
// letters, fewer bytes than a binary header), a copy of it in memory (kept open in `held`) that
// the opening takes: the keyword in small letters, and line feeds after the solid up to 85
// bytes, which no size of binary STL is.
ImportFrom solidSource(const ImportFrom& file, const znTranslatorStl::stlSolid& solid,
                       Descriptor& held) {
    const ImportFrom range{file.descriptor, file.offset + solid.firstByte,
                           solid.endByte - solid.firstByte};
    if (opensAsAscii(
            readBytes(range.descriptor, range.offset, std::min<std::uint64_t>(range.length, 84)),
            range.length))
        return range;
    std::string bytes = readBytes(range.descriptor, range.offset, range.length);
    if (bytes.size() != range.length)
        return range; // the importer tells what went wrong
    const std::size_t word = bytes.size() - skipWhiteSpace(bytes).size();
    for (std::size_t i = word; i < word + 5 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] | 0x20);
    if (bytes.size() < 85)
        bytes.append(85 - bytes.size(), '\n');
    held.fd = heldInMemory(bytes);
    if (held.fd < 0)
        return range;
    return {held.fd, 0, bytes.size()};
}

// The name a solid is imported under: the file's as the report shows it, the solid's place, and
// the solid's name as the last part of a file name (after a "/", before a final "."), which the
// model's shape is named after. An unnamed solid's shape is named after the file.
std::string solidImportName(const std::string& shownAs, int index, const std::string& name) {
    if (name.empty())
        return fmt::format("{}: solid {}", shownAs, index);
    return fmt::format("{}: solid {}/{}.", shownAs, index, name);
}

// Whether the solid's range holds no facet: nothing but its "solid" and "endsolid" lines.
bool holdsNoFacet(const ImportFrom& range, const znTranslatorStl::stlSolid& solid) {
    const TextLines lines =
        scanLines(range.descriptor, range.offset, range.offset + range.length, solid.firstLine);
    return lines.facetLines == 0 && lines.textLines <= (solid.closed ? 2 : 1);
}

// Each solid of the source `from` (of the file's `facts`) imported on its own, in place where the
// importer takes it so, under `shownAs` and its name; the text outside the solids told; and with
// an output, the complete ones written together, each under its name.
FileReport importSolids(const ImportFrom& from, const std::string& shownAs,
                        const znTranslatorStl::stlFacts& facts, const ImportSettings& settings) {
    const std::vector<znTranslatorStl::stlSolid>& solids = facts.solids;
    std::vector<FileReport> reports;
    std::vector<HeldPiece> held;
    OutputRecord record;
    // Which way each shell faces is decided once the solids are welded into one mesh.
    const MeshSink keep = [&](const MeshPiece& mesh, const MeshMeasures&,
                              const std::vector<std::uint32_t>&, FileReport&) {
        held.push_back({solids[reports.size()].name,
                        {mesh.vertices.begin(), mesh.vertices.end()},
                        {mesh.triangles.begin(), mesh.triangles.end()},
                        {}});
    };
    for (const znTranslatorStl::stlSolid& solid : solids) {
        const int index = static_cast<int>(reports.size()) + 1;
        const ImportFrom range{from.descriptor, from.offset + solid.firstByte,
                               solid.endByte - solid.firstByte};
        Descriptor copy{-1};
        const ImportFrom source = solidSource(from, solid, copy);
        znTranslatorStl::stlFacts solidFacts;
        FileReport report = importWhole(source, solidShownAs(shownAs, index, solid.name),
                                        solidImportName(shownAs, index, solid.name), settings,
                                        settings.output || settings.picture ? keep : MeshSink(),
                                        solidFacts, {solid.firstLine, solid.lastLine});
        report.solid =
            SolidPlace{index, escapeUnprintable(solid.name), solid.firstLine, solid.lastLine};
        // A solid without facets loses nothing: it is told as empty, not as a failure.
        if (report.outcome != Outcome::Complete &&
            (solidFacts.failure == znTranslatorStl::stlFailure::countMismatch ||
             solidFacts.failure == znTranslatorStl::stlFailure::tooShort) &&
            holdsNoFacet(range, solid)) {
            report.solid->empty = true;
            report.outcome = Outcome::Complete;
            report.classified = true;
            report.binary = false;
            report.title = escapeUnprintable(solid.name);
            report.importError = 0;
            report.errorMessage.clear();
            report.reason = "the solid holds no facet";
            report.hint.clear();
            report.model.reset();
        }
        reports.push_back(std::move(report));
    }
    FileReport report = combineSolids(shownAs, std::move(reports),
                                      textOutsideSolids(from.descriptor, from.offset, facts));
    if (settings.picture && !settings.output && !held.empty()) {
        const WeldedPieces welded = weldPieces(std::move(held), settings.options, record);
        writePicture(*settings.picture, shownAs, shownAs, *welded.mesh, findDefects(*welded.mesh),
                     report);
    }
    if (settings.output) {
        std::string title;
        for (const HeldPiece& piece : held)
            title += (title.empty() ? "" : ", ") + escapeUnprintable(piece.name);
        const std::size_t written = held.size();
        const WeldedPieces welded = weldPieces(std::move(held), settings.options, record);
        const MeshPiece whole = welded.view();
        if (settings.picture)
            writePicture(*settings.picture, shownAs, shownAs, *welded.mesh,
                         findDefects(*welded.mesh), report);
        if (welded.trianglesCollapsed > 0)
            report.warnings.push_back(fmt::format(
                "the merge tolerance {} collapsed {} where the solids meet, which {} not written",
                floatText(settings.options.tolerance),
                counted(welded.trianglesCollapsed, "triangle", "triangles"),
                welded.trianglesCollapsed == 1 ? "is" : "are"));
        std::size_t withFacets = 0;
        for (const FileReport& solid : report.solids)
            withFacets += !solid.solid->empty;
        if (written < withFacets)
            report.warnings.push_back(fmt::format("{} of {} solids gave no complete model and are "
                                                  "not written",
                                                  withFacets - written, withFacets));
        long long lost = 0;
        for (const OutsideText& text : report.outside)
            lost += text.facets;
        if (lost > 0)
            report.warnings.push_back(fmt::format("{} outside any solid {} not written",
                                                  counted(lost, "facet", "facets"),
                                                  lost == 1 ? "is" : "are"));
        writeOutput(*settings.output, shownAs, shownAs, {&whole, 1}, title, std::move(record),
                    report, [&] { return nonFiniteFacet(from, shownAs, false); });
    }
    return report;
}

// The import of `from` under `name`, and where the file holds several ASCII solids, which the
// importer refuses, what to say of them or (--split-solids) the import of each.
FileReport importSource(const ImportFrom& from, const std::string& name,
                        const ImportSettings& settings) {
    znTranslatorStl::stlFacts facts;
    FileReport report =
        importWhole(from, name, name, settings,
                    settings.output ? writerFor(*settings.output, name, from) : MeshSink(), facts);
    if (report.outcome != Outcome::Malformed || !report.classified || report.binary ||
        facts.solids.size() < 2)
        return report;
    // The importer opened the file by name: the solids are read from one opening of it.
    ImportFrom source = from;
    const Descriptor opened{
        from.descriptor >= 0 ? -1 : ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)};
    if (from.descriptor < 0)
        source = {opened.fd, 0, 0};
    if (settings.splitSolids && source.descriptor >= 0)
        return importSolids(source, name, facts, settings);
    const std::vector<OutsideText> outside =
        textOutsideSolids(source.descriptor, source.offset, facts);
    report.reason = severalSolidsReason(report.reason, facts, outside);
    if (stoppedAfterTheFirst(facts)) {
        report.hint = splitSolidsHint;
        if (std::any_of(outside.begin(), outside.end(),
                        [](const OutsideText& text) { return text.facetLines > 0; }))
            report.hint += ", though not the facets outside them";
    }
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
