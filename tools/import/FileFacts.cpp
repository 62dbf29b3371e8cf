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

// The stored normal of the record at `bytes` is (0, 0, 0), compared as floats (-0 is 0).
bool zeroNormal(const unsigned char* bytes) noexcept {
    float normal[3];
    std::memcpy(normal, bytes + offsetof(stlBinaryFacet, normal), sizeof normal);
    znOS::swapLittle(normal, 3);
    return normal[0] == 0 && normal[1] == 0 && normal[2] == 0;
}

} // namespace

long long countZeroNormals(const std::string& path, long long facets) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Read through a small buffer of whole records, not mapped: a mapping of the whole file
    // counts its pages in the process's resident memory, 50 MB at 1M facets, more than the
    // model it reports on.
    constexpr std::size_t recordSize = stlBinaryFacet::fileSize;
    constexpr std::size_t bufferRecords = 4096;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[bufferRecords * recordSize]);
    long long zeroNormals = 0;
    off_t offset = headerSize;
    while (facets > 0) {
        const std::size_t want =
            std::min(bufferRecords, static_cast<std::size_t>(facets)) * recordSize;
        std::size_t have = 0;
        while (have < want) {
            const ssize_t n =
                ::pread(fd, buffer.get() + have, want - have, offset + static_cast<off_t>(have));
            if (n <= 0)
                break;
            have += static_cast<std::size_t>(n);
        }
        const std::size_t records = have / recordSize;
        for (std::size_t r = 0; r < records; ++r)
            zeroNormals += zeroNormal(buffer.get() + r * recordSize);
        if (have < want)
            break; // the file ends before the count
        facets -= static_cast<long long>(records);
        offset += static_cast<off_t>(have);
    }
    ::close(fd);
    return zeroNormals;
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
