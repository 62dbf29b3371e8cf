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
    struct stat info {};
    const long long size = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    constexpr auto recordSize = static_cast<long long>(stlBinaryFacet::fileSize);
    facets = std::min(facets, (size - static_cast<long long>(headerSize)) / recordSize);
    // Mapped, not read: the pages are the ones the import just read, and no copy is made; they
    // are mapped in one call rather than one fault at a time.
    void* mapped = facets > 0 ? ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ,
                                       MAP_PRIVATE | MAP_POPULATE, fd, 0)
                              : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED)
        return 0;
    long long zeroNormals = 0;
    const auto* record = static_cast<const unsigned char*>(mapped) + headerSize;
    for (long long r = 0; r < facets; ++r, record += recordSize)
        zeroNormals += zeroNormal(record);
    ::munmap(mapped, static_cast<std::size_t>(size));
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
