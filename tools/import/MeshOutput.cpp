#include "MeshOutput.h"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <sys/stat.h>

#include <znGeom/CompactMesh.h>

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
    bool anyTurned = false;
    for (const ShellMeasures& shell : measures.shells) {
        if (shell.depth < 0) {
            ++record.shellsAsImported;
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
    for (std::size_t t = 0; t < shellOf.size(); ++t)
        flip[t] = shellOf[t] != noShell && measures.shells[shellOf[t]].turn;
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
                 std::string_view title, OutputRecord record, FileReport& report) {
    record.path = outputPathFor(settings, shownAs);
    record.format = formatName(settings.format);
    for (const MeshPiece& piece : pieces)
        record.triangles += static_cast<long long>(piece.triangles.size() / 3);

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
    report.output = std::move(record);
}

} // namespace stlio
