#include "FileFacts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <znBase/ByteOrder.h>

#include "stlBinaryRecords.h"
#include "stlFormat.h"

namespace stlio {

namespace {

using znTranslatorStl::stlBinaryFacet;
using znTranslatorStl::stlFormat::headerSize;

struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool sameCorner(const float* a, const float* b) noexcept {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool twoCornersEqual(const float corners[9]) noexcept {
    return sameCorner(corners, corners + 3) || sameCorner(corners + 3, corners + 6) ||
           sameCorner(corners + 6, corners);
}

// The stored normal of the record at `bytes` is (0, 0, 0), compared as floats (-0 is 0).
bool zeroNormal(const unsigned char* bytes) noexcept {
    float normal[3];
    std::memcpy(normal, bytes + offsetof(stlBinaryFacet, normal), sizeof normal);
    znOS::swapLittle(normal, 3);
    return normal[0] == 0 && normal[1] == 0 && normal[2] == 0;
}

} // namespace

BinaryFacetFacts readBinaryFacetFacts(const std::string& path, long long facets,
                                      bool equalCorners) {
    BinaryFacetFacts facts;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return facts;
    struct stat info {};
    const long long size = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    constexpr auto recordSize = static_cast<long long>(stlBinaryFacet::fileSize);
    facets = std::min(facets, (size - static_cast<long long>(headerSize)) / recordSize);
    // Mapped, not read: the pages are the ones the import just read, and no copy is made.
    void* mapped =
        facets > 0 ? ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0)
                   : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED)
        return facts;
    const auto* record = static_cast<const unsigned char*>(mapped) + headerSize;
    for (long long r = 0; r < facets; ++r, record += recordSize) {
        facts.zeroNormals += zeroNormal(record);
        if (equalCorners) {
            float corners[9];
            znTranslatorStl::decodeCorners(record, corners);
            facts.equalCorners += twoCornersEqual(corners);
        }
    }
    ::munmap(mapped, static_cast<std::size_t>(size));
    return facts;
}

long long countAsciiEqualCorners(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return 0;
    long long count = 0;
    float corners[9];
    int corner = 0;
    char line[512];
    while (std::fgets(line, sizeof line, file.get())) {
        const char* at = line;
        while (*at == ' ' || *at == '\t')
            ++at;
        if (std::strncmp(at, "vertex", 6) == 0) {
            char* end = const_cast<char*>(at + 6);
            for (int k = 0; k < 3; ++k)
                corners[3 * (corner % 3) + k] = std::strtof(end, &end);
            if (++corner % 3 == 0 && twoCornersEqual(corners))
                ++count;
        } else if (std::strncmp(at, "endloop", 7) == 0) {
            corner = 0; // a facet starts afresh even after a malformed one
        }
    }
    return count;
}

std::string leadingBytes(const std::string& path, std::size_t count) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return {};
    std::string bytes(count, '\0');
    bytes.resize(std::fread(bytes.data(), 1, count, file.get()));
    return bytes;
}

} // namespace stlio
