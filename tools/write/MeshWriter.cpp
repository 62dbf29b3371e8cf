#include "MeshWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NameEnding.h"

namespace stlio {

namespace {

// The corners of triangle t of a piece in the order written.
std::array<int, 3> cornersOf(const MeshPiece& piece, std::size_t t) {
    const int* c = piece.triangles.data() + 3 * t;
    if (!piece.flip.empty() && piece.flip[t])
        return {c[1], c[0], c[2]};
    return {c[0], c[1], c[2]};
}

std::size_t triangleCount(const MeshPiece& piece) {
    return piece.triangles.size() / 3;
}
std::size_t vertexCount(const MeshPiece& piece) {
    return piece.vertices.size() / 3;
}

// The groups of a piece's triangles as the writers take them: its own, or one of all its
// triangles under its name.
std::vector<TriangleGroup> groupsOf(const MeshPiece& piece) {
    if (!piece.groups.empty())
        return {piece.groups.begin(), piece.groups.end()};
    return {{piece.name, triangleCount(piece)}};
}

// The formats whose numbers are decimal text, which has no NaN or infinity: their name. Null
// for binary STL and PLY, whose floats hold any value.
const char* textNumbersIn(MeshFormat format) {
    switch (format) {
    case MeshFormat::stlAscii:
        return "ASCII STL";
    case MeshFormat::obj:
        return "OBJ";
    case MeshFormat::off:
        return "OFF";
    case MeshFormat::stlBinary:
    case MeshFormat::ply:
        break;
    }
    return nullptr;
}

// What makes a piece unwritable in `format`: groups that do not run over its triangles in order,
// an index outside its vertices, or a used vertex that is not finite where the format's numbers
// cannot hold it. `first` is the number of the piece's first triangle in the mesh written, from
// 1. Empty when it can be written.
std::string checkPiece(const MeshPiece& piece, MeshFormat format, std::uint64_t first) {
    const char* text = textNumbersIn(format);
    for (std::size_t g = 0; g < piece.groups.size(); ++g)
        if ((g > 0 && piece.groups[g].end < piece.groups[g - 1].end) ||
            (g + 1 == piece.groups.size() && piece.groups[g].end != triangleCount(piece)))
            return "the groups of " + piece.name + " do not run over its triangles in order";
    const auto vertices = static_cast<long long>(vertexCount(piece));
    for (std::size_t t = 0; t < triangleCount(piece); ++t) {
        for (const int v : cornersOf(piece, t)) {
            if (v < 0 || v >= vertices)
                return "triangle " + std::to_string(t) + " has a vertex index out of range";
            const float* p = piece.vertices.data() + 3 * static_cast<std::size_t>(v);
            if (text && (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])))
                return "triangle " + std::to_string(first + t) +
                       " of the mesh has a corner with a NaN or infinite coordinate, which " +
                       text + " cannot hold; binary STL and PLY can";
        }
    }
    return {};
}

// The right-hand unit normal of a triangle's corners; zero for a triangle without area.
std::array<float, 3> normalOf(const float* a, const float* b, const float* c) {
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                         u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0) || !std::isfinite(length))
        return {0.0f, 0.0f, 0.0f};
    return {float(n[0] / length), float(n[1] / length), float(n[2] / length)};
}

// The vertices and triangles of all the pieces, for the formats that count them up front.
std::pair<std::size_t, std::size_t> totals(std::span<const MeshPiece> pieces) {
    std::size_t vertices = 0, triangles = 0;
    for (const MeshPiece& piece : pieces) {
        vertices += vertexCount(piece);
        triangles += triangleCount(piece);
    }
    return {vertices, triangles};
}

// Buffered output that remembers the first failure.
class Output {
public:
    explicit Output(std::FILE* file) : file(file) {}
    void bytes(const void* data, std::size_t size) {
        if (ok && std::fwrite(data, 1, size, file) != size)
            ok = false;
    }
    void text(std::string_view s) { bytes(s.data(), s.size()); }
    // The shortest decimal that reads back as the same float, whatever the locale.
    void number(float value) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        bytes(digits, static_cast<std::size_t>(end - digits));
    }
    void integer(long long value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        bytes(digits, static_cast<std::size_t>(end - digits));
    }
    void point(const float* p) {
        number(p[0]);
        text(" ");
        number(p[1]);
        text(" ");
        number(p[2]);
    }
    template <class T>
    void little(T value) {
        static_assert(std::endian::native == std::endian::little, "written as in memory");
        bytes(&value, sizeof value);
    }
    bool ok = true;

private:
    std::FILE* file;
};

// Calls `write` with the corners of every triangle of the pieces, in order, as indices into
// the vertices of all the pieces one after another, counted from `first`.
template <class Write>
void forEachTriangle(std::span<const MeshPiece> pieces, long long first, const Write& write) {
    long long offset = first;
    for (const MeshPiece& piece : pieces) {
        for (std::size_t t = 0; t < triangleCount(piece); ++t) {
            const std::array<int, 3> c = cornersOf(piece, t);
            write(std::array<long long, 3>{c[0] + offset, c[1] + offset, c[2] + offset});
        }
        offset += static_cast<long long>(vertexCount(piece));
    }
}

// " a b c" and the line's end, for the text formats' face lines.
void writeIndices(Output& out, const std::array<long long, 3>& corners) {
    for (const long long v : corners) {
        out.text(" ");
        out.integer(v);
    }
    out.text("\n");
}

void writeBinaryStl(Output& out, std::span<const MeshPiece> pieces, std::string_view title) {
    char head[80];
    std::memset(head, ' ', sizeof head);
    // A title that starts with "solid" would have readers take the file for ASCII.
    const bool shift = title.size() >= 5 && endsWithIgnoringCase(title.substr(0, 5), "solid");
    const std::size_t length = std::min(title.size(), sizeof head - shift);
    std::memcpy(head + shift, title.data(), length);
    out.bytes(head, sizeof head);
    std::uint64_t facets = 0;
    for (const MeshPiece& piece : pieces)
        facets += triangleCount(piece);
    out.little(static_cast<std::uint32_t>(facets));
    for (const MeshPiece& piece : pieces) {
        for (std::size_t t = 0; t < triangleCount(piece); ++t) {
            const auto c = cornersOf(piece, t);
            const float* p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = piece.vertices.data() + 3 * static_cast<std::size_t>(c[k]);
            unsigned char record[50];
            const auto n = normalOf(p[0], p[1], p[2]);
            std::memcpy(record, n.data(), 12);
            for (int k = 0; k < 3; ++k)
                std::memcpy(record + 12 + 12 * k, p[k], 12);
            record[48] = record[49] = 0;
            out.bytes(record, sizeof record);
        }
    }
}

// The most bytes of a name on a "solid" or "endsolid" line: readers that read lines in pieces
// of 79 bytes (line feed included) must find each whole, or the rest of the line is taken for the
// next one ("endsolid " is 9 bytes).
constexpr std::size_t mostNameBytes = 79 - 9 - 1;

// `name` cut to mostNameBytes on a character boundary.
std::string_view solidLineName(std::string_view name) {
    if (name.size() <= mostNameBytes)
        return name;
    std::size_t keep = mostNameBytes;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep; // not inside a UTF-8 sequence
    return name.substr(0, keep);
}

// The triangles [first, end) of `piece` as one solid named `name`.
void writeAsciiSolid(Output& out, const MeshPiece& piece, std::string_view solidName,
                     std::size_t first, std::size_t end) {
    const std::string_view name = solidLineName(solidName);
    out.text("solid ");
    out.text(name);
    out.text("\n");
    for (std::size_t t = first; t < end; ++t) {
        const auto c = cornersOf(piece, t);
        const float* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = piece.vertices.data() + 3 * static_cast<std::size_t>(c[k]);
        out.text("  facet normal ");
        out.point(normalOf(p[0], p[1], p[2]).data());
        out.text("\n    outer loop\n");
        for (const float* corner : p) {
            out.text("      vertex ");
            out.point(corner);
            out.text("\n");
        }
        out.text("    endloop\n  endfacet\n");
    }
    out.text("endsolid ");
    out.text(name);
    out.text("\n");
}

void writeAsciiStl(Output& out, std::span<const MeshPiece> pieces) {
    for (const MeshPiece& piece : pieces) {
        std::size_t first = 0;
        for (const TriangleGroup& group : groupsOf(piece)) {
            writeAsciiSolid(out, piece, group.name, first, group.end);
            first = group.end;
        }
    }
}

void writePly(Output& out, std::span<const MeshPiece> pieces, std::string_view title) {
    const auto [vertices, triangles] = totals(pieces);
    out.text("ply\nformat binary_little_endian 1.0\ncomment ");
    out.text(title);
    out.text("\nelement vertex ");
    out.integer(static_cast<long long>(vertices));
    out.text("\nproperty float x\nproperty float y\nproperty float z\nelement face ");
    out.integer(static_cast<long long>(triangles));
    out.text("\nproperty list uchar int vertex_indices\nend_header\n");
    for (const MeshPiece& piece : pieces)
        out.bytes(piece.vertices.data(), piece.vertices.size() * sizeof(float));
    forEachTriangle(pieces, 0, [&](const std::array<long long, 3>& corners) {
        out.little(std::uint8_t{3});
        for (const long long v : corners)
            out.little(static_cast<std::int32_t>(v));
    });
}

// A solid's name as one OBJ group: a `g` line names one group per word, so the white space
// inside a name is written as underscores ("outlet wall" as outlet_wall); no name is "mesh".
std::string objGroupName(std::string_view name) {
    std::string group(name.empty() ? std::string_view("mesh") : name);
    for (char& c : group)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
            c = '_';
    return group;
}

void writeObj(Output& out, std::span<const MeshPiece> pieces, std::string_view title) {
    out.text("# ");
    out.text(title);
    out.text("\n");
    long long first = 1; // OBJ counts vertices from 1, over the whole file
    for (const MeshPiece& piece : pieces) {
        // A piece of groups shares its vertices among them: they come before the first group.
        if (piece.groups.empty()) {
            out.text("g ");
            out.text(objGroupName(piece.name));
            out.text("\n");
        }
        for (std::size_t v = 0; v < vertexCount(piece); ++v) {
            out.text("v ");
            out.point(piece.vertices.data() + 3 * v);
            out.text("\n");
        }
        std::size_t t = 0;
        for (const TriangleGroup& group : groupsOf(piece)) {
            if (!piece.groups.empty()) {
                out.text("g ");
                out.text(objGroupName(group.name));
                out.text("\n");
            }
            for (; t < group.end; ++t) {
                const std::array<int, 3> c = cornersOf(piece, t);
                out.text("f");
                writeIndices(out, {c[0] + first, c[1] + first, c[2] + first});
            }
        }
        first += static_cast<long long>(vertexCount(piece));
    }
}

void writeOff(Output& out, std::span<const MeshPiece> pieces, std::string_view title) {
    const auto [vertices, triangles] = totals(pieces);
    out.text("OFF\n# ");
    out.text(title);
    out.text("\n");
    out.integer(static_cast<long long>(vertices));
    out.text(" ");
    out.integer(static_cast<long long>(triangles));
    out.text(" 0\n");
    for (const MeshPiece& piece : pieces) {
        for (std::size_t v = 0; v < vertexCount(piece); ++v) {
            out.point(piece.vertices.data() + 3 * v);
            out.text("\n");
        }
    }
    forEachTriangle(pieces, 0, [&](const std::array<long long, 3>& corners) {
        out.text("3");
        writeIndices(out, corners);
    });
}

// The files being written now, which an interrupted run removes (abandonWrites). Each is made,
// and renamed or removed, under the lock, so that at any time it is listed, or whole under its
// name, or gone. Never destroyed: a signal may end the run while the process exits.
struct WritesInFlight {
    std::mutex lock;
    std::vector<std::string> files;
    bool abandoned = false; // no file is begun any more
};

WritesInFlight& inFlight() {
    static WritesInFlight* const writes = new WritesInFlight;
    return *writes;
}

// A new file beside `path` for the mesh to be written to, created for this run alone (never an
// existing file), with the permissions a new file of the user gets, and listed as in flight.
int createBeside(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    WritesInFlight& writes = inFlight();
    const std::lock_guard<std::mutex> held(writes.lock);
    if (writes.abandoned) {
        errno = EINTR;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(serial++) + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            writes.files.push_back(temporary);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The file made by createBeside() renamed to `path` where `error` is 0, removed otherwise, and
// no longer in flight; the errno of the rename where it fails.
int finishBeside(const std::string& temporary, const std::string& path, int error) {
    WritesInFlight& writes = inFlight();
    const std::lock_guard<std::mutex> held(writes.lock);
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    std::erase(writes.files, temporary);
    return error;
}

} // namespace

std::optional<MeshFormat> formatOfPath(std::string_view path, bool asciiStl) {
    if (endsWithIgnoringCase(path, ".stl"))
        return asciiStl ? MeshFormat::stlAscii : MeshFormat::stlBinary;
    if (endsWithIgnoringCase(path, ".ply"))
        return MeshFormat::ply;
    if (endsWithIgnoringCase(path, ".obj"))
        return MeshFormat::obj;
    if (endsWithIgnoringCase(path, ".off"))
        return MeshFormat::off;
    return std::nullopt;
}

namespace {

// What keeps the pieces from being written in `format`; empty when nothing does.
std::string checkPieces(MeshFormat format, std::span<const MeshPiece> pieces) {
    std::uint64_t facets = 0;
    for (const MeshPiece& piece : pieces) {
        if (std::string problem = checkPiece(piece, format, facets + 1); !problem.empty())
            return problem;
        facets += triangleCount(piece);
    }
    if (format == MeshFormat::stlBinary && facets > 0xFFFFFFFFu)
        return "more facets than binary STL counts";
    return {};
}

// Writes the pieces through a buffer of its own to `fd`, which it closes; the errno of the first
// failure, 0 when all went out.
int writeAndClose(int fd, MeshFormat format, std::span<const MeshPiece> pieces,
                  std::string_view title) {
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // Left uninitialised: a small mesh touches only the pages it fills, where a zeroed megabyte
    // would cost a page fault for each of its 256 pages in every run.
    constexpr std::size_t bufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[bufferSize]);
    std::setvbuf(file, buffer.get(), _IOFBF, bufferSize);
    Output out(file);
    switch (format) {
    case MeshFormat::stlBinary:
        writeBinaryStl(out, pieces, title);
        break;
    case MeshFormat::stlAscii:
        writeAsciiStl(out, pieces);
        break;
    case MeshFormat::ply:
        writePly(out, pieces, title);
        break;
    case MeshFormat::obj:
        writeObj(out, pieces, title);
        break;
    case MeshFormat::off:
        writeOff(out, pieces, title);
        break;
    }
    int error = out.ok ? 0 : errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno ? errno : EIO;
    return error;
}

} // namespace

std::string writeMesh(const std::string& path, MeshFormat format, std::span<const MeshPiece> pieces,
                      std::string_view title) {
    if (std::string problem = checkPieces(format, pieces); !problem.empty())
        return problem;
    std::string temporary;
    const int fd = createBeside(path, temporary);
    if (fd < 0)
        return std::string("cannot create a file beside it: ") + std::strerror(errno);
    // The file replaced keeps its permissions, and its owner and group where this user may give
    // them (the owner first: a change of owner clears the set-user-ID bit the mode may restore).
    // Where it may not, the file is this user's, as a new file would be.
    struct stat replaced {};
    if (::stat(path.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
        [[maybe_unused]] const bool owned =
            ::fchown(fd, replaced.st_uid, replaced.st_gid) == 0 ||
            ::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid) == 0;
        ::fchmod(fd, replaced.st_mode & 07777);
    }
    const int error = finishBeside(temporary, path, writeAndClose(fd, format, pieces, title));
    if (error != 0)
        return std::string("cannot write: ") + std::strerror(error);
    return {};
}

void abandonWrites() noexcept {
    WritesInFlight& writes = inFlight();
    const std::lock_guard<std::mutex> held(writes.lock);
    writes.abandoned = true;
    for (const std::string& file : writes.files)
        ::unlink(file.c_str());
    writes.files.clear();
}

std::string writeMeshTo(int descriptor, MeshFormat format, std::span<const MeshPiece> pieces,
                        std::string_view title) {
    if (std::string problem = checkPieces(format, pieces); !problem.empty())
        return problem;
    const int fd = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    const int error = fd < 0 ? errno : writeAndClose(fd, format, pieces, title);
    if (error != 0)
        return std::string("cannot write: ") + std::strerror(error);
    return {};
}

} // namespace stlio
