/*
 * Carries an imported mesh from memory to its output. planOutputs() first fixes each input's
 * target, clashes and refusals from names and stat results alone, and the settings it returns are
 * what writeOutput() and placeFile() later act on. For a mesh, outwardFlips() turns shell measures
 * into flags for each triangle, while weldPieces() joins several held pieces into one mesh and
 * calls it for the whole. writeOutput() ends the path: it fills an OutputRecord, settles on a
 * refusal, standard output or a placed file, and hands the record to the report. Failures travel
 * as text, in which an empty string means success.
 */
#include "MeshOutput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/MeshPlacement.h>

#include "ReportWords.h"
#include "ShellNesting.h"

#include "PathText.h"

namespace stlio {

namespace {

const char* formatName(MeshFormat format) noexcept {
    switch (format) {
    case MeshFormat::stlBinary:
        return "binary STL";
    case MeshFormat::stlAscii:
        return "ASCII STL";
    case MeshFormat::ply:
        return "PLY";
    case MeshFormat::obj:
        return "OBJ";
    case MeshFormat::off:
        return "OFF";
    }
    return "";
}

// The same file by device and inode: a second name, a link or a path through another folder.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string baseName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name == "<stdin>")
        return "stdin";
    return name;
}

// The name in an --output folder of the mesh of the input named `shownAs`.
std::string fileNameFor(const OutputSettings& settings, const std::string& shownAs) {
    // Just the last extension is replaced: with PLY, part.v2.stl becomes part.v2.ply, and a name
    // with none, such as part, gains one.
    return std::filesystem::path(baseName(shownAs))
        .replace_extension(outputExtension(settings))
        .string();
}

// The second and later inputs of one name, in input order, renamed to the first "STEM-N.EXT"
// (N from 2) that no input has and none renamed before took. Only the inputs that write count.
void numberApart(std::vector<std::string>& names, const std::vector<PlannedInput>& inputs) {
    // Holds the original names of the writing inputs before any is renamed, so a new name cannot
    // take one that a later input has: part.stl, part.stl, part-2.stl become part.stl, part-3.stl,
    // part-2.stl.
    std::set<std::string> taken;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (inputs[i].writes)
            taken.insert(names[i]);
    std::set<std::string> kept;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!inputs[i].writes || kept.insert(names[i]).second)
            continue;
        const std::filesystem::path name(names[i]);
        const std::string stem = name.stem().string(), extension = name.extension().string();
        for (long long n = 2;; ++n) {
            std::string numbered = fmt::format("{}-{}{}", stem, n, extension);
            if (taken.insert(numbered).second) {
                names[i] = std::move(numbered);
                kept.insert(names[i]);
                break;
            }
        }
    }
}

} // namespace

const char* extensionOf(MeshFormat format) noexcept {
    switch (format) {
    case MeshFormat::stlBinary:
    case MeshFormat::stlAscii:
        return ".stl";
    case MeshFormat::ply:
        return ".ply";
    case MeshFormat::obj:
        return ".obj";
    case MeshFormat::off:
        return ".off";
    }
    return "";
}

const char* outputExtension(const OutputSettings& settings) noexcept {
    // The pointer may lead into settings.extension, so it is good only while `settings` lives and
    // that string is unchanged.
    return settings.extension.empty() ? extensionOf(settings.format) : settings.extension.c_str();
}

std::string outputPathFor(const OutputSettings& settings, const std::string& shownAs) {
    if (!settings.intoFolder)
        return settings.target;
    return (std::filesystem::path(settings.target) / fileNameFor(settings, shownAs)).string();
}

FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    // A failed stat gives the default, with `known` false. Two such values compare equal, so a
    // caller has to check `known` before it takes equality to mean the same file.
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino};
}

FileIdentity identityOf(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino};
}

// Names come first, for the whole run, because numbering depends on the other inputs. Targets and
// their writers follow, and refusals come last, each found by comparing an existing target with
// the identities of the inputs.
OutputPlan planOutputs(const OutputSettings& run, const std::vector<PlannedInput>& inputs) {
    OutputPlan plan;
    std::vector<std::string> names(inputs.size());
    if (run.intoFolder) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            names[i] = fileNameFor(run, inputs[i].shownAs);
        if (run.uniqueNames)
            numberApart(names, inputs);
    }
    std::map<std::string, std::vector<std::size_t>> writers;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        OutputSettings& output = plan.outputs.emplace_back(run);
        // The folder moves to output.folder and the target becomes a file, so that outputPathFor()
        // returns it as it is; deriving the name again would lose the numbering.
        output.intoFolder = false;
        if (run.intoFolder) {
            output.folder = run.target;
            output.target = (std::filesystem::path(run.target) / names[i]).string();
        }
        if (inputs[i].writes)
            writers[output.target].push_back(i);
    }
    for (auto& [path, users] : writers)
        if (users.size() > 1)
            plan.clashes.push_back({path, std::move(users)});
    // The map gives the clashes by path. Their index lists ascend and share no input, so comparing
    // them puts the clashes in the order of their first input.
    std::sort(plan.clashes.begin(), plan.clashes.end(),
              [](const OutputClash& a, const OutputClash& b) { return a.inputs < b.inputs; });

    for (std::size_t i = 0; i < inputs.size(); ++i) {
        OutputSettings& output = plan.outputs[i];
        const FileIdentity target =
            output.target == "-" ? identityOf(STDOUT_FILENO) : identityOf(output.target);
        if (!inputs[i].writes || !target.known)
            continue;
        // Tested before the input's own identity: where one file is given twice, each of the two
        // is another input to the other, and `force` does not let either be replaced.
        const auto other = std::find_if(inputs.begin(), inputs.end(), [&](const PlannedInput& in) {
            return &in != &inputs[i] && in.writes && in.identity == target;
        });
        if (other != inputs.end())
            output.refusal = fmt::format("it is another input of the run, {}, which no output "
                                         "replaces, not even with --force",
                                         printablePath(other->shownAs));
        else if (inputs[i].identity == target && !run.force)
            output.refusal = "it is the input file (--force replaces it)";
    }
    return plan;
}

std::vector<unsigned char> outwardFlips(const MeshMeasures& measures,
                                        const std::vector<std::uint32_t>& shellOf,
                                        OutputRecord& record, bool storedInwards) {
    record.shells += static_cast<long long>(measures.shells.size());
    // The closed shells tell best which way the import stored the file's facets: a file whose
    // normals run against its corners is stored as read, its closed shells facing as they should.
    long long closed = 0;
    long long closedTurned = 0;
    for (const ShellMeasures& shell : measures.shells)
        if (shell.depth >= 0) {
            ++closed;
            closedTurned += shell.turn;
        }
    // More than half of the closed shells must need a turn: with 2 of 3, 4 > 3 holds and the open
    // shells turn as well; with 2 of 4, 4 > 4 fails and they stay as stored. With no closed shell
    // to judge by, `storedInwards` decides alone.
    const bool turnOpen = storedInwards && (closed == 0 || 2 * closedTurned > closed);
    bool anyTurned = false;
    for (const ShellMeasures& shell : measures.shells) {
        if (shell.depth < 0) {
            ++record.shellsAsImported;
            anyTurned = anyTurned || turnOpen;
        } else if (shell.turn) {
            anyTurned = true;
            ++record.shellsTurned;
            record.voidsTurned += shell.isVoid();
        }
    }
    std::vector<unsigned char> flip;
    if (!anyTurned)
        return flip;
    flip.resize(shellOf.size());
    // A triangle outside the shells keeps the zero that resize() gave it. `shellOf` and `measures`
    // must come from the same measuring, since the one indexes the other.
    for (std::size_t t = 0; t < shellOf.size(); ++t)
        if (shellOf[t] != noShell) {
            const ShellMeasures& shell = measures.shells[shellOf[t]];
            flip[t] = shell.depth < 0 ? turnOpen : shell.turn;
        }
    return flip;
}

namespace {

// The vertices of `pieces`, one piece after another, merged by the host's merge under
// `tolerance`: the merged mesh, and into `map` where each vertex went. Null, and `map` empty,
// where the merge did not go as its contract says. The merge is handed one triangle a vertex,
// each with two vertices of its own that no merge joins (NaN, kept last), so that none collapses
// and each tells where its vertex went.
zn::Reference<znGeom::CompactMesh> mergedVertices(const std::vector<HeldPiece>& pieces,
                                                  float tolerance, std::vector<int>& map) {
    std::size_t count = 0;
    for (const HeldPiece& piece : pieces)
        count += piece.vertices.size() / 3;
    const int vertices = static_cast<int>(count);
    // Pieces of 4 and 3 vertices make a mesh of 9, with the two NaN markers at 7 and 8 and 7
    // triangles (v, 7, 8). If the merge joins two vertices away, 7 are left, the markers are at 5
    // and 6, and `map` holds values from 0 to 4.
    zn::Reference<znGeom::CompactMesh> mesh =
        new znGeom::CompactMesh(vertices + 2, nullptr, nullptr, nullptr, nullptr);
    float* xyz = mesh->getVerticesRaw();
    for (const HeldPiece& piece : pieces)
        xyz = std::copy(piece.vertices.begin(), piece.vertices.end(), xyz);
    std::fill(xyz, xyz + 6, std::numeric_limits<float>::quiet_NaN());
    mesh->resizeTriangleArray(vertices);
    int* corners = mesh->getTrianglesRaw();
    for (int v = 0; v < vertices; ++v) {
        corners[3 * static_cast<std::size_t>(v)] = v;
        corners[3 * static_cast<std::size_t>(v) + 1] = vertices;
        corners[3 * static_cast<std::size_t>(v) + 2] = vertices + 1;
    }
    {
        znUtil::Progress progress;
        const zn::list<znGeom::MeshPlacement> placements;
        znGeom::MeshMerge merger(*mesh, placements, tolerance);
        merger.merge(progress);
    }
    const int left = mesh->getNumVertices();
    // Vertex v is looked up as the first corner of triangle v, so a triangle dropped or added
    // would make the entries speak of other vertices.
    if (mesh->getNumTriangles() != vertices || left < 2)
        return nullptr;
    const int* merged = mesh->getTrianglesRaw();
    map.resize(count);
    for (std::size_t v = 0; v < count; ++v) {
        map[v] = merged[3 * v];
        // The markers must still be the last two vertices, in order, with no vertex of a piece
        // joined to them, because weldPieces() cuts off the last two by count alone. One mismatch
        // gives up the whole merge.
        if (map[v] >= left - 2 || merged[3 * v + 1] != left - 2 || merged[3 * v + 2] != left - 1) {
            map.clear();
            return nullptr;
        }
    }
    return mesh;
}

} // namespace

// Joins the vertices, renumbers the triangles and only then measures, because a shell that is open
// within one piece may close once the pieces share vertices. The flags held with each piece are
// not used. The shell counts are added to `record`, so counts of the separate pieces already in it
// would be counted on top.
WeldedPieces weldPieces(std::vector<HeldPiece> pieces, const StlOptions& options,
                        OutputRecord& record) {
    WeldedPieces welded;
    std::size_t vertexTotal = 0, triangleTotal = 0;
    for (const HeldPiece& piece : pieces) {
        vertexTotal += piece.vertices.size() / 3;
        triangleTotal += piece.triangles.size() / 3;
    }
    std::vector<int> map;
    zn::Reference<znGeom::CompactMesh> merged;
    // A single piece has nothing to join across. There, and where the merge is given up, `merged`
    // is null and `map` empty, and the pieces are simply put end to end.
    if (options.mergeVertices && pieces.size() > 1)
        merged = mergedVertices(pieces, options.tolerance, map);
    const std::size_t kept =
        merged ? static_cast<std::size_t>(merged->getNumVertices() - 2) : vertexTotal;
    welded.verticesJoined = static_cast<long long>(vertexTotal - kept);
    welded.mesh =
        new znGeom::CompactMesh(static_cast<int>(kept), nullptr, nullptr, nullptr, nullptr);
    float* xyz = welded.mesh->getVerticesRaw();
    if (merged) {
        std::copy(merged->getVerticesRaw(), merged->getVerticesRaw() + 3 * kept, xyz);
        merged = nullptr;
    } else {
        for (const HeldPiece& piece : pieces)
            xyz = std::copy(piece.vertices.begin(), piece.vertices.end(), xyz);
    }
    // Each piece's triangles renumbered into the kept vertices, those with two corners on one
    // left out; each piece's arrays given up once it is in.
    welded.mesh->resizeTriangleArray(static_cast<int>(triangleTotal));
    int* out = welded.mesh->getTrianglesRaw();
    std::size_t triangles = 0;
    int first = 0;
    for (HeldPiece& piece : pieces) {
        for (std::size_t t = 0; t < piece.triangles.size() / 3; ++t) {
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // A piece counts its vertices from 0, so `first` shifts them to the piece's place
                // among all: after a piece of 4, corner 1 is vertex 5, and `map` is read at 5.
                const int v = first + piece.triangles[3 * t + static_cast<std::size_t>(k)];
                c[k] = map.empty() ? v : map[static_cast<std::size_t>(v)];
            }
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
                ++welded.trianglesCollapsed;
                continue;
            }
            std::copy(c, c + 3, out + 3 * triangles++);
        }
        first += static_cast<int>(piece.vertices.size() / 3);
        // A group stores the running total, which is where it ends: pieces that keep 4 and 3
        // triangles give 4 and 7, and one that collapsed entirely ends where the group before it
        // does. The offset above needs the vertex count before the piece is emptied.
        welded.groups.push_back({std::move(piece.name), triangles});
        piece = HeldPiece{};
    }
    welded.mesh->resizeTriangleArray(static_cast<int>(triangles));
    // Which way each shell of the whole faces, now that the pieces share their vertices.
    std::vector<std::uint32_t> shellOf;
    const MeshMeasures measures = measureNestedMesh(*welded.mesh, shellOf);
    welded.flip = outwardFlips(measures, shellOf, record);
    return welded;
}

// The piece looks into `mesh` and `flip` without owning them, so this object has to outlive it.
MeshPiece WeldedPieces::view() const {
    MeshPiece whole = viewPiece({}, *mesh, flip);
    whole.groups = groups;
    return whole;
}

MeshPiece viewPiece(std::string name, const znGeom::CompactMesh& mesh,
                    std::span<const unsigned char> flip) {
    const auto vertices = static_cast<std::size_t>(mesh.getNumVertices());
    const auto triangles = static_cast<std::size_t>(mesh.getNumTriangles());
    return {std::move(name),
            {mesh.getVerticesRaw(), 3 * vertices},
            {mesh.getTrianglesRaw(), 3 * triangles},
            flip};
}

namespace {

// Whether the file of `info` is marked read-only (no write permission for anyone) or this user
// may not write it; either way it is not replaced without --force.
bool readOnly(const std::string& path, const struct stat& info) {
    // Root passes faccessat() even for a file that nobody is given leave to write, so the mode
    // bits are looked at too. AT_EACCESS asks for the effective user, the one the write runs as.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

} // namespace

PlacedFile placeFile(const OutputSettings& settings, const std::string& inputPath,
                     const std::string& path,
                     const std::function<std::string(const std::string& file)>& write) {
    PlacedFile placed;
    std::error_code error;
    // Settings from planOutputs() have `intoFolder` cleared and carry the folder in `folder`;
    // those of the whole run carry it in `target`. Both forms are accepted.
    const std::string& folder = settings.intoFolder ? settings.target : settings.folder;
    // create_directories() also returns false, without an error, where the folder is already
    // there, so `error` is looked at as well.
    if (!folder.empty() && !std::filesystem::create_directories(folder, error) && error) {
        placed.failure =
            fmt::format("cannot make the folder {}: {}", printablePath(folder), error.message());
        return placed;
    }
    std::string file = path;
    struct stat input {
    }, output{};
    // lstat() sees the link itself, where stat() would follow it. The resolved name takes over
    // before the checks and the write, so that both concern the file behind the link. realpath()
    // needs that file to exist, so a dangling link is refused and its target not created.
    if (::lstat(file.c_str(), &output) == 0 && S_ISLNK(output.st_mode)) {
        char* resolved = ::realpath(file.c_str(), nullptr);
        if (!resolved) {
            placed.failure = fmt::format("it is a link to a file that cannot be reached ({})",
                                         std::strerror(errno));
            return placed;
        }
        file = resolved;
        std::free(resolved);
        placed.linkTarget = file;
    }
    if (::stat(file.c_str(), &output) == 0) {
        if (S_ISDIR(output.st_mode)) {
            placed.failure = "it is a folder";
            return placed;
        }
        if (::stat(inputPath.c_str(), &input) == 0 && sameFile(input, output) && !settings.force) {
            placed.failure = "it is the input file (--force replaces it)";
            return placed;
        }
        if (readOnly(file, output) && !settings.force) {
            placed.failure = "it is read-only (--force replaces it)";
            return placed;
        }
        placed.replaced = true;
    }
    placed.failure = write(file);
    // `replaced` was set ahead of the write; a failure takes it back, so that the report does not
    // claim a replacement.
    if (!placed.failure.empty()) {
        placed.replaced = false;
        placed.linkTarget.clear();
    }
    return placed;
}

namespace {

// Writes the pieces to the file `record.path` names, noting whether a file was there and what
// kept it from being written.
void writeFile(const OutputSettings& settings, const std::string& inputPath,
               std::span<const MeshPiece> pieces, const std::string& title, OutputRecord& record) {
    PlacedFile placed = placeFile(settings, inputPath, record.path, [&](const std::string& file) {
        return writeMesh(file, settings.format, pieces, title);
    });
    record.replaced = placed.replaced;
    record.linkTarget = std::move(placed.linkTarget);
    record.failure = std::move(placed.failure);
}

} // namespace

void writeOutput(const OutputSettings& settings, const std::string& inputPath,
                 const std::string& shownAs, std::span<const MeshPiece> pieces,
                 std::string_view title, OutputRecord record, FileReport& report,
                 const std::function<std::string()>& nonFiniteAt) {
    record.path = outputPathFor(settings, shownAs);
    record.format = formatName(settings.format);
    long long nonFinite = 0;
    for (const MeshPiece& piece : pieces) {
        record.triangles += static_cast<long long>(piece.triangles.size() / 3);
        // Counts vertices, not coordinates: one with NaN in both x and z adds 1. The bound keeps
        // an incomplete triple at the end from being read.
        for (std::size_t v = 0; v + 2 < piece.vertices.size(); v += 3)
            nonFinite += !std::isfinite(piece.vertices[v]) ||
                         !std::isfinite(piece.vertices[v + 1]) ||
                         !std::isfinite(piece.vertices[v + 2]);
    }
    const bool holdsNonFinite =
        settings.format == MeshFormat::stlBinary || settings.format == MeshFormat::ply;
    const std::string fullTitle = fmt::format("stlio {}: {}", STLIO_VERSION, title);
    // Noted before the path gives way to its display name, since the choice of writer below
    // depends on it.
    const bool toStandardOutput = record.path == "-";
    if (toStandardOutput)
        record.path = standardOutputName;

    // The writer refuses what the format's numbers cannot hold by the mesh's triangle; the
    // facet of the file is what the user can find.
    std::string nonFiniteFacet;
    if (nonFinite > 0 && !holdsNonFinite && nonFiniteAt)
        nonFiniteFacet = nonFiniteAt();
    // The first reason found wins. A refusal by the plan or for a facet comes before any folder is
    // made or file written. Standard output goes round placeFile(), having no folder, link or
    // earlier file to deal with.
    if (!settings.refusal.empty())
        record.failure = settings.refusal;
    else if (!nonFiniteFacet.empty())
        record.failure = fmt::format("{} has a corner with a NaN or infinite coordinate, which "
                                     "{} cannot hold; binary STL and PLY can",
                                     nonFiniteFacet, record.format);
    else if (toStandardOutput)
        record.failure = writeMeshTo(STDOUT_FILENO, settings.format, pieces, fullTitle);
    else
        writeFile(settings, inputPath, pieces, fullTitle, record);
    // The warnings describe what the output holds, so a failed write adds neither of them.
    if (record.failure.empty() && record.shellsAsImported > 0)
        report.warnings.push_back(fmt::format(
            "{} holds {} of {} shells as imported, not turned to face outwards: they are not "
            "closed or not consistently wound",
            printablePath(record.path), record.shellsAsImported, record.shells));
    if (record.failure.empty() && nonFinite > 0)
        report.warnings.push_back(
            fmt::format("{} holds {} with a NaN or infinite coordinate, as read",
                        printablePath(record.path), counted(nonFinite, "vertex", "vertices")));
    report.output = std::move(record);
}

} // namespace stlio
