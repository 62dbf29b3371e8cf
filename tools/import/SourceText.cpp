#include "SourceText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "TitleText.h"

namespace stlio {

namespace {

constexpr std::size_t chunkBytes = std::size_t{1} << 16;
constexpr std::size_t firstTextKept = 256; // bytes of the first line kept for the words

// Takes the lines of a stretch of text in pieces as they come, each piece ending at a line feed
// or where the bytes at hand end.
class LineScan {
public:
    explicit LineScan(long long line) : line(line) {}

    void add(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t feed = bytes.find('\n');
            const std::string_view part = bytes.substr(0, feed);
            addToLine(part);
            if (feed == std::string_view::npos)
                return;
            endLine();
            bytes.remove_prefix(feed + 1);
        }
    }

    TextLines finish() {
        endLine();
        return found;
    }

private:
    // The start of the line is kept, up to a few hundred bytes: enough for its first word and
    // for the words of a report. Its text ends at a zero byte, as the reader's buffer holds it.
    void addToLine(std::string_view part) {
        if (start.size() < firstTextKept)
            start.append(part.substr(0, firstTextKept - start.size()));
        lineLength += part.size();
        for (const char c : part) {
            if (c == '\0')
                ended = true;
            else if (!ended && !isWhiteSpace(c))
                hasText = true;
        }
    }

    void endLine() {
        if (hasText) {
            if (found.firstLine == 0) {
                found.firstLine = line;
                found.firstText = start;
                found.firstTextGoesOn = lineLength > start.size();
            }
            found.lastLine = line;
            ++found.textLines;
            const std::string_view text = std::string_view(start).substr(0, start.find('\0'));
            const std::string_view rest = skipWhiteSpace(text);
            std::size_t end = 0;
            while (end < rest.size() && !isWhiteSpace(rest[end]))
                ++end;
            const std::string_view word = rest.substr(0, end);
            if (sameWordIgnoringCase(word, "facet"))
                ++found.facets;
            for (const std::string_view keyword :
                 {"facet", "outer", "vertex", "endloop", "endfacet"})
                if (sameWordIgnoringCase(word, keyword))
                    ++found.facetLines;
        }
        start.clear();
        lineLength = 0;
        hasText = false;
        ended = false;
        ++line;
    }

    long long line;
    std::string start;
    std::uint64_t lineLength = 0;
    bool hasText = false; // a byte beyond white space before any zero byte
    bool ended = false;   // a zero byte met: the rest of the line is no text
    TextLines found;
};

} // namespace

std::string readBytes(int descriptor, std::uint64_t offset, std::uint64_t length) {
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, chunkBytes)));
    std::size_t got = 0;
    while (got < length) {
        if (got == bytes.size())
            bytes.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(length, static_cast<std::uint64_t>(got) * 2)));
        const ssize_t n = ::pread(descriptor, bytes.data() + got, bytes.size() - got,
                                  static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

namespace {

// Reads [begin, end) of the descriptor in pieces of `buffer`, handing each to `take` until it
// returns false or the bytes end.
template <std::size_t size, class Take>
void readPieces(int descriptor, std::uint64_t begin, std::uint64_t end,
                std::array<char, size>& buffer, const Take& take) {
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(end - at, buffer.size()));
        const ssize_t n = ::pread(descriptor, buffer.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !take(std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            return;
        at += static_cast<std::uint64_t>(n);
    }
}

} // namespace

TextLines scanLines(int descriptor, std::uint64_t begin, std::uint64_t end, long long line) {
    LineScan scan(line);
    std::array<char, chunkBytes> buffer;
    readPieces(descriptor, begin, end, buffer, [&scan](std::string_view piece) {
        scan.add(piece);
        return true;
    });
    return scan.finish();
}

bool onlyWhiteSpace(int descriptor, std::uint64_t begin, std::uint64_t end) {
    std::array<char, 4096> buffer;
    bool blank = true;
    readPieces(descriptor, begin, end, buffer, [&blank](std::string_view piece) {
        blank = std::all_of(piece.begin(), piece.end(), isWhiteSpace);
        return blank;
    });
    return blank;
}

TextLines scanLines(std::string_view bytes, long long line) {
    LineScan scan(line);
    scan.add(bytes);
    return scan.finish();
}

LineAround lineAround(int descriptor, std::uint64_t offset, std::size_t most) {
    // The line's start is looked for a long way back: a line longer than that is told as going
    // on, its text unknown.
    constexpr std::uint64_t lookBack = chunkBytes;
    const std::uint64_t from = offset > lookBack ? offset - lookBack : 0;
    const std::uint64_t wanted = offset - from + most + 1;
    const std::string bytes = readBytes(descriptor, from, wanted);
    const std::size_t at =
        static_cast<std::size_t>(std::min<std::uint64_t>(offset - from, bytes.size()));
    const std::size_t feed = at == 0 ? std::string::npos : bytes.rfind('\n', at - 1);
    LineAround around;
    if (feed == std::string::npos && from > 0) {
        around.before = at;
        around.goesOn = true;
        return around;
    }
    const std::size_t begin = feed == std::string::npos ? 0 : feed + 1;
    const std::size_t feedAfter = bytes.find('\n', at);
    // The line ends at its line feed, or where the file does.
    const bool endKnown = feedAfter != std::string::npos || bytes.size() < wanted;
    const std::size_t end = feedAfter != std::string::npos ? feedAfter : bytes.size();
    around.before = at - begin;
    around.text = bytes.substr(begin, std::min(end - begin, most));
    around.goesOn = !endKnown || end - begin > most;
    if (!around.goesOn)
        around.length = end - begin;
    return around;
}

namespace {

// The three numbers of a "vertex" line after its word, read as the C library reads a float in
// the "C" locale (NaN, infinity and numbers beyond a float's range included): whether one is
// not finite.
bool holdsNonFinite(std::string_view rest) {
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    const std::string text(rest.substr(0, rest.find('\0')));
    const char* at = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        const float value = ::strtof_l(at, &end, cLocale);
        if (end == at)
            return false;
        if (!std::isfinite(value))
            return true;
        at = end;
    }
    return false;
}

FacetPlace firstNonFiniteBinary(int descriptor, std::uint64_t offset, std::uint64_t length) {
    constexpr std::uint64_t header = 84, record = 50;
    const std::size_t perChunk = chunkBytes / record;
    long long facet = 0;
    for (std::uint64_t at = header; at + record <= length;) {
        const std::uint64_t facets = std::min<std::uint64_t>(perChunk, (length - at) / record);
        const std::string bytes = readBytes(descriptor, offset + at, facets * record);
        const std::size_t whole = bytes.size() / record;
        for (std::size_t k = 0; k < whole; ++k) {
            ++facet;
            for (std::size_t c = 0; c < 9; ++c) {
                float value;
                std::memcpy(&value, bytes.data() + k * record + 12 + 4 * c, sizeof value);
                if (!std::isfinite(value))
                    return {facet, 0};
            }
        }
        if (whole < facets)
            break;
        at += facets * record;
    }
    return {};
}

} // namespace

FacetPlace firstNonFiniteFacet(int descriptor, std::uint64_t offset, std::uint64_t length,
                               bool binary) {
    if (binary)
        return firstNonFiniteBinary(descriptor, offset, length);
    FacetPlace place;
    long long line = 1, facet = 0;
    std::string start; // the line's first bytes: enough for its word and three numbers
    const auto endLine = [&] {
        const std::string_view rest =
            skipWhiteSpace(std::string_view(start).substr(0, start.find('\0')));
        std::size_t end = 0;
        while (end < rest.size() && !isWhiteSpace(rest[end]))
            ++end;
        const std::string_view word = rest.substr(0, end);
        if (sameWordIgnoringCase(word, "facet"))
            ++facet;
        else if (sameWordIgnoringCase(word, "vertex") && holdsNonFinite(rest.substr(end)))
            place = {std::max(facet, 1LL), line};
        start.clear();
        ++line;
    };
    std::array<char, chunkBytes> buffer;
    for (std::uint64_t at = 0; at < length && place.facet == 0;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(length - at, buffer.size()));
        const ssize_t n = ::pread(descriptor, buffer.data(), want, static_cast<off_t>(offset + at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        while (!bytes.empty() && place.facet == 0) {
            const std::size_t feed = bytes.find('\n');
            const std::string_view part = bytes.substr(0, feed);
            if (start.size() < firstTextKept)
                start.append(part.substr(0, firstTextKept - start.size()));
            if (feed == std::string_view::npos)
                break;
            endLine();
            bytes.remove_prefix(feed + 1);
        }
        at += static_cast<std::uint64_t>(n);
    }
    if (place.facet == 0 && !start.empty())
        endLine();
    return place;
}

} // namespace stlio
