#include "MeshOutput.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include <fmt/format.h>
#include <sys/stat.h>

#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/MeshPlacement.h>

#include "ReportWords.h"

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

std::string outputPathFor(const OutputSettings& settings, const std::string& shownAs) {
    if (!settings.intoFolder)
        return settings.target;
    const std::filesystem::path name =
        std::filesystem::path(baseName(shownAs)).replace_extension(extensionOf(settings.format));
    return (std::filesystem::path(settings.target) / name).string();
}

std::vector<unsigned char> outwardFlips(const MeshMeasures& measures,
                                        const std::vector<std::uint32_t>& shellOf,
                                        OutputRecord& record) {
    record.shells += static_cast<long long>(measures.shells.size());
    std::vector<unsigned char> turnShell(measures.shells.size(), 0);
    bool anyTurned = false;
    for (std::size_t s = 0; s < measures.shells.size(); ++s) {
        const ShellMeasures& shell = measures.shells[s];
        if (!shell.census.closed() || !shell.census.consistent() || !measures.finite()) {
            ++record.shellsAsImported;
        } else if (shell.signedVolume < 0) {
            turnShell[s] = 1;
            anyTurned = true;
            ++record.shellsTurned;
        }
    }
    std::vector<unsigned char> flip;
    if (!anyTurned)
        return flip;
    flip.resize(shellOf.size());
    for (std::size_t t = 0; t < shellOf.size(); ++t)
        flip[t] = shellOf[t] != noShell && turnShell[shellOf[t]];
    return flip;
}

HeldPiece holdPiece(std::string name, const znGeom::CompactMesh& mesh,
                    std::vector<unsigned char> flip) {
    const MeshPiece view = viewPiece(name, mesh, flip);
    return {std::move(name),
            {view.vertices.begin(), view.vertices.end()},
            {view.triangles.begin(), view.triangles.end()},
            std::move(flip)};
}

namespace {

// A host mesh holding `vertices` and `triangles`.
zn::Reference<znGeom::CompactMesh> meshOf(const std::vector<float>& vertices,
                                          const std::vector<int>& triangles) {
    zn::Reference<znGeom::CompactMesh> mesh = new znGeom::CompactMesh(
        static_cast<int>(vertices.size() / 3), nullptr, nullptr, nullptr, nullptr);
    std::copy(vertices.begin(), vertices.end(), mesh->getVerticesRaw());
    mesh->resizeTriangleArray(static_cast<int>(triangles.size() / 3));
    std::copy(triangles.begin(), triangles.end(), mesh->getTrianglesRaw());
    return mesh;
}

// Where the host's merge takes each of `vertices` under `tolerance`: the index of the vertex it
// keeps for it, and those kept vertices into `kept`; empty where the merge did not go as its
// contract says. The merge is handed one triangle a vertex, each with two vertices of its own
// that no merge joins (NaN), so that none collapses and each tells where its vertex went.
std::vector<int> mergedIndices(const std::vector<float>& vertices, float tolerance,
                               std::vector<float>& kept) {
    const int count = static_cast<int>(vertices.size() / 3);
    std::vector<float> all = vertices;
    all.insert(all.end(), 6, std::numeric_limits<float>::quiet_NaN());
    std::vector<int> triangles(3 * static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        triangles[3 * static_cast<std::size_t>(v)] = v;
        triangles[3 * static_cast<std::size_t>(v) + 1] = count;
        triangles[3 * static_cast<std::size_t>(v) + 2] = count + 1;
    }
    const zn::Reference<znGeom::CompactMesh> mesh = meshOf(all, triangles);
    {
        znUtil::Progress progress;
        const zn::list<znGeom::MeshPlacement> placements;
        znGeom::MeshMerge merger(*mesh, placements, tolerance);
        merger.merge(progress);
    }
    const int left = mesh->getNumVertices();
    if (mesh->getNumTriangles() != count || left < 2)
        return {};
    const int* merged = mesh->getTrianglesRaw();
    std::vector<int> map(static_cast<std::size_t>(count));
    for (std::size_t v = 0; v < map.size(); ++v) {
        map[v] = merged[3 * v];
        // The two NaN vertices are kept last, after every vertex kept of the mesh.
        if (map[v] >= left - 2 || merged[3 * v + 1] != left - 2 || merged[3 * v + 2] != left - 1)
            return {};
    }
    const float* coordinates = mesh->getVerticesRaw();
    kept.assign(coordinates, coordinates + 3 * static_cast<std::size_t>(left - 2));
    return map;
}

} // namespace

WeldedPieces weldPieces(std::vector<HeldPiece> pieces, const StlOptions& options,
                        OutputRecord& record) {
    WeldedPieces welded;
    std::vector<float> vertices;
    std::vector<int> triangles;
    for (const HeldPiece& piece : pieces) {
        const int first = static_cast<int>(vertices.size() / 3);
        vertices.insert(vertices.end(), piece.vertices.begin(), piece.vertices.end());
        for (const int v : piece.triangles)
            triangles.push_back(v + first);
    }
    std::vector<float> kept;
    std::vector<int> map;
    if (options.mergeVertices && pieces.size() > 1)
        map = mergedIndices(vertices, options.tolerance, kept);
    if (map.empty()) {
        kept = std::move(vertices);
    } else {
        welded.verticesJoined = static_cast<long long>(map.size() - kept.size() / 3);
    }
    // Each piece's triangles renumbered into the kept vertices, those with two corners on one
    // left out.
    std::vector<int> keptTriangles;
    std::size_t at = 0;
    for (HeldPiece& piece : pieces) {
        for (std::size_t t = 0; t < piece.triangles.size() / 3; ++t, ++at) {
            int c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = map.empty() ? triangles[3 * at + k] : map[triangles[3 * at + k]];
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) {
                ++welded.trianglesCollapsed;
                continue;
            }
            keptTriangles.insert(keptTriangles.end(), c, c + 3);
        }
        welded.groups.push_back({std::move(piece.name), keptTriangles.size() / 3});
    }
    // Which way each shell of the whole faces, now that the pieces share their vertices.
    const zn::Reference<znGeom::CompactMesh> mesh = meshOf(kept, keptTriangles);
    std::vector<std::uint32_t> shellOf;
    const MeshMeasures measures = measureMesh(*mesh, shellOf);
    welded.mesh.flip = outwardFlips(measures, shellOf, record);
    welded.mesh.vertices = std::move(kept);
    welded.mesh.triangles = std::move(keptTriangles);
    return welded;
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

void writeOutput(const OutputSettings& settings, const std::string& inputPath,
                 const std::string& shownAs, std::span<const MeshPiece> pieces,
                 std::string_view title, OutputRecord record, FileReport& report,
                 const std::function<std::string()>& nonFiniteAt) {
    record.path = outputPathFor(settings, shownAs);
    record.format = formatName(settings.format);
    long long nonFinite = 0;
    for (const MeshPiece& piece : pieces) {
        record.triangles += static_cast<long long>(piece.triangles.size() / 3);
        for (std::size_t v = 0; v + 2 < piece.vertices.size(); v += 3)
            nonFinite += !std::isfinite(piece.vertices[v]) ||
                         !std::isfinite(piece.vertices[v + 1]) ||
                         !std::isfinite(piece.vertices[v + 2]);
    }
    const bool holdsNonFinite =
        settings.format == MeshFormat::stlBinary || settings.format == MeshFormat::ply;

    std::error_code error;
    if (settings.intoFolder && !std::filesystem::create_directories(settings.target, error) &&
        error)
        record.failure =
            fmt::format("cannot make the folder {}: {}", settings.target, error.message());
    struct stat input {
    }, output{};
    if (record.failure.empty() && ::stat(record.path.c_str(), &output) == 0) {
        if (S_ISDIR(output.st_mode))
            record.failure = "it is a folder";
        else if (::stat(inputPath.c_str(), &input) == 0 && sameFile(input, output) &&
                 !settings.force)
            record.failure = "it is the input file (--force replaces it)";
        else
            record.replaced = true;
    }
    // The writer refuses what the format's numbers cannot hold by the mesh's triangle; the
    // facet of the file is what the user can find.
    if (record.failure.empty() && nonFinite > 0 && !holdsNonFinite && nonFiniteAt)
        if (const std::string where = nonFiniteAt(); !where.empty())
            record.failure = fmt::format("{} has a corner with a NaN or infinite coordinate, which "
                                         "{} cannot hold; binary STL and PLY can",
                                         where, record.format);
    if (record.failure.empty()) {
        const std::string fullTitle = fmt::format("stlio {}: {}", STLIO_VERSION, title);
        record.failure = writeMesh(record.path, settings.format, pieces, fullTitle);
        if (!record.failure.empty())
            record.replaced = false;
    }
    if (record.failure.empty() && record.shellsAsImported > 0)
        report.warnings.push_back(fmt::format(
            "{} holds {} of {} shells as imported, not turned to face outwards: they are not "
            "closed or not consistently wound",
            record.path, record.shellsAsImported, record.shells));
    if (record.failure.empty() && nonFinite > 0)
        report.warnings.push_back(
            fmt::format("{} holds {} with a NaN or infinite coordinate, as read", record.path,
                        counted(nonFinite, "vertex", "vertices")));
    report.output = std::move(record);
}

} // namespace stlio
