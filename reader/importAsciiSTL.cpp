#include <cstring>
#include <memory>

#include <znBase/Progress.h>

#include "asciiSolidReader.h"
#include "stlImport.h"
#include "stlScanner.h"

namespace znTranslatorStl {

namespace {

void reportBytes(void* progress, std::uint64_t bytes) {
    static_cast<znUtil::Progress*>(progress)->update(static_cast<long long>(bytes));
}

// The line (from 1) that the byte at `offset` of the stream lies in, read from the stream's
// start; 0 when the stream cannot be read so far. Only a failed import asks, once.
std::int64_t lineOfByte(std::FILE* file, std::uint64_t offset) {
    std::rewind(file);
    constexpr std::size_t chunk = std::size_t{1} << 16;
    const std::unique_ptr<char[]> bytes(new char[chunk]);
    std::int64_t feeds = 0;
    for (std::uint64_t at = 0; at < offset;) {
        const std::size_t want =
            offset - at < chunk ? static_cast<std::size_t>(offset - at) : chunk;
        const std::size_t got = std::fread(bytes.get(), 1, want, file);
        for (const char* p = bytes.get();
             (p = static_cast<const char*>(std::memchr(p, '\n', bytes.get() + got - p))); ++p)
            ++feeds;
        if (got < want)
            return 0;
        at += got;
    }
    return feeds + 1;
}

} // namespace

int stlImport::importAsciiSTL() {
    // Numbers are written with a decimal point whatever locale the host runs in.
    CLocaleScope cLocale;
    AsciiScanner lines(file);
    if (reading)
        lines.reportReads(reportBytes, reading);
    const int result =
        readAsciiSolid(lines, {output->message, mesh, vertexCount, triangleCount, &facts});
    if (!facts.solids.empty() && facts.solids.front().firstByte == 0)
        facts.title = facts.solids.front().name;
    if (facts.failureByte >= 0)
        facts.failureLine = lineOfByte(file, static_cast<std::uint64_t>(facts.failureByte));
    return result;
}

} // namespace znTranslatorStl
