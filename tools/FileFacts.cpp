#include "FileFacts.h"

#include <algorithm>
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

#include "stlFormat.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stlio {

namespace {

// The binary layout, in the signed arithmetic of file sizes.
constexpr long long kLeadBytes = znTranslatorStl::stlFormat::headerSize;
constexpr long long kRecordBytes = znTranslatorStl::stlFormat::facetSize;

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

// Bytes past a record's end that the four-float load of its last corner reaches.
constexpr std::size_t kLoadPastRecord = 2;

#if defined(__SSE2__)
// Four floats from unaligned bytes; the lanes past the three wanted are masked off by callers.
__m128 fourFloatsAt(const unsigned char* bytes) noexcept {
    return _mm_loadu_ps(reinterpret_cast<const float*>(bytes));
}

// Whether the first three lanes of a and b compare equal as floats (so -0 equals 0 and NaN
// equals nothing), as the scalar comparison below decides.
bool firstThreeEqual(__m128 a, __m128 b) noexcept {
    return (_mm_movemask_ps(_mm_cmpeq_ps(a, b)) & 7) == 7;
}

// The records may be read up to kLoadPastRecord bytes beyond the last one's end.
template <bool kEqualCorners>
void addRecordFacts(const unsigned char* record, long long records,
                    BinaryFacetFacts& facts) noexcept {
    const __m128 zero = _mm_setzero_ps();
    long long zeroNormals = 0;
    long long equalCorners = 0;
    for (long long r = 0; r < records; ++r, record += kRecordBytes) {
        zeroNormals += firstThreeEqual(fourFloatsAt(record), zero);
        if constexpr (kEqualCorners) {
            const __m128 a = fourFloatsAt(record + 12);
            const __m128 b = fourFloatsAt(record + 24);
            const __m128 c = fourFloatsAt(record + 36);
            equalCorners += firstThreeEqual(a, b) || firstThreeEqual(b, c) || firstThreeEqual(c, a);
        }
    }
    facts.zeroNormals += zeroNormals;
    facts.equalCorners += equalCorners;
}
#else
float floatAt(const unsigned char* bytes) noexcept {
    const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

template <bool kEqualCorners>
void addRecordFacts(const unsigned char* record, long long records,
                    BinaryFacetFacts& facts) noexcept {
    for (long long r = 0; r < records; ++r, record += kRecordBytes) {
        float values[12];
        for (int k = 0; k < 12; ++k)
            values[k] = floatAt(record + 4 * k);
        if (values[0] == 0 && values[1] == 0 && values[2] == 0)
            ++facts.zeroNormals;
        if (kEqualCorners && twoCornersEqual(values + 3))
            ++facts.equalCorners;
    }
}
#endif

} // namespace

BinaryFacetFacts scanBinaryFacets(const std::string& path, long long facets, bool equalCorners) {
    BinaryFacetFacts facts;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return facts;
    struct stat info {};
    const long long size = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    facets = std::min(facets, (size - kLeadBytes) / kRecordBytes);
    // Mapped, not read: the pages are the ones the import just read, and no copy is made.
    void* mapped =
        facets > 0 ? ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE, fd, 0)
                   : MAP_FAILED;
    ::close(fd);
    if (mapped == MAP_FAILED)
        return facts;
    const auto* records = static_cast<const unsigned char*>(mapped) + kLeadBytes;
    // The last record may end the file, so its loads run over a copy with room after it.
    const auto add = equalCorners ? addRecordFacts<true> : addRecordFacts<false>;
    add(records, facets - 1, facts);
    unsigned char last[kRecordBytes + kLoadPastRecord] = {};
    std::memcpy(last, records + (facets - 1) * kRecordBytes, kRecordBytes);
    add(last, 1, facts);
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
