// The fast ASCII scanning against the reference steps (fgets with a limit of 80, sscanf " %s"
// and " %*s %f %f %f"): the same pieces, words, indicators and floats, bit for bit, on generated
// lines and files, whatever the chunk size of the scanner's reads.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "asciiScanner.h"
#include "asciiVertex.h"
#include "ascii_line.h"
#include "line_corpus.h"
#include "scripted_stream.h"

namespace {

using znTranslatorStl::AsciiKeyword;
using znTranslatorStl::AsciiScanner;

// Turns the reference's word into the scanner's enum so that the two can be compared. The whole
// word must match, ignoring ASCII case: "SOLID" gives solid, while "solid1" and an empty word give
// other.
AsciiKeyword keywordOf(const char* word) {
    static const std::pair<const char*, AsciiKeyword> keywords[] = {
        {"solid", AsciiKeyword::solid},      {"facet", AsciiKeyword::facet},
        {"outer", AsciiKeyword::outer},      {"vertex", AsciiKeyword::vertex},
        {"endloop", AsciiKeyword::endloop},  {"endfacet", AsciiKeyword::endfacet},
        {"endsolid", AsciiKeyword::endsolid}};
    for (const auto& [text, keyword] : keywords)
        if (znTranslatorStl::equalsIgnoringCase(word, text))
            return keyword;
    return AsciiKeyword::other;
}

// Makes a piece printable for failure messages. The length is passed in so that NUL bytes show up
// too, and the backslash is itself written as \x5c, so an escape cannot be confused with the same
// characters in the input.
std::string escaped(const char* bytes, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        // Without the cast a byte from 0x80 up would be negative where char is signed, and %02x
        // would print it as eight digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        char code[8];
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

// Both results of the number conversion must agree: the count and each converted float's bits.
// A piece holds at most 79 bytes, so a longer line is cut there for both. The fast conversion
// reads its copy of the piece at `room` (length + vertexPieceSlack bytes), by default a buffer
// of its own.
::testing::AssertionResult sameNumbers(const char* line, std::size_t length, char* room = nullptr) {
    float expected[3] = {-7.0f, -7.0f, -7.0f}, actual[3] = {-7.0f, -7.0f, -7.0f};
    char text[80];
    length = std::min(length, sizeof text - 1);
    const std::size_t size = ::strnlen(line, length);
    std::memcpy(text, line, size);
    text[size] = '\0';
    const int want = znTranslatorStl::parseVertex(text, expected);
    // The bytes after the piece are readable and must not count: digits there would extend a
    // number that ends with the piece.
    char buffer[80 + znTranslatorStl::vertexPieceSlack];
    char* const padded = room ? room : buffer;
    std::memset(padded, '7', length + znTranslatorStl::vertexPieceSlack);
    std::memcpy(padded, line, length);
    const int got = znTranslatorStl::parseVertexPiece(padded, length, actual);
    if (want != got)
        return ::testing::AssertionFailure() << "count " << got << " instead of " << want
                                             << " for \"" << escaped(line, length) << "\"";
    for (int i = 0; i < want; ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure()
                   << "number " << i << ": " << actual[i] << " instead of " << expected[i]
                   << " for \"" << escaped(line, length) << "\"";
    }
    return ::testing::AssertionSuccess();
}

std::FILE* streamOf(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    if (!file)
        std::abort();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    // Switching a stream from writing to reading needs a repositioning call in between, and the
    // reads must begin at the first byte.
    std::rewind(file);
    return file;
}

// Reads `bytes` the way the reader's two passes do (to the end, rewind, to the end and a few
// reads beyond), with the reference steps and with the scanner, and compares every read.
// `failWith` != 0: the stream fails with that errno after the bytes.
::testing::AssertionResult sameReads(const std::string& bytes, std::size_t chunk,
                                     int failWith = 0) {
    // Each side gets its own stream over the same bytes, since reading moves the position and sets
    // the end and error indicators that are compared below.
    std::FILE* referenceFile = failWith ? stltest::failingStream(bytes, failWith) : streamOf(bytes);
    std::FILE* scannerFile = failWith ? stltest::failingStream(bytes, failWith) : streamOf(bytes);
    znTranslatorStl::AsciiLines reference(referenceFile);
    AsciiScanner scanner(scannerFile, chunk);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    for (int pass = 0; pass < 2 && result; ++pass) {
        // Both objects live through both passes, so a line or word kept from the end of the first
        // pass must carry over into the second in the same way. std::rewind also clears the end
        // and error indicators of the reference's stream.
        if (pass == 1) {
            std::rewind(referenceFile);
            scanner.rewind();
        }
        // Counts down only on reads that leave an indicator set. The first pass stops at the first
        // such read; the second goes 3, 2, 1, 0 and so makes three more reads after it.
        int beyond = pass == 0 ? 0 : 3;
        for (int count = 0; result; ++count) {
            reference.read();
            scanner.read();
            // The reference line is a C string, so the scanner's piece is cut at its first NUL
            // before the two are compared.
            const std::size_t length = ::strnlen(scanner.piece(), scanner.pieceLength());
            const bool eof = std::feof(referenceFile) != 0, error = std::ferror(referenceFile) != 0;
            // The piece is checked before the keyword taken from it, so a failure names the
            // earlier cause. The numbers come last and are compared for every piece, not just for
            // vertex lines.
            if (std::string(reference.line) != std::string(scanner.piece(), length))
                result = ::testing::AssertionFailure()
                         << "line \"" << escaped(scanner.piece(), length) << "\" instead of \""
                         << escaped(reference.line, std::strlen(reference.line)) << "\"";
            else if (keywordOf(reference.word) != scanner.keyword())
                result = ::testing::AssertionFailure()
                         << "keyword " << static_cast<int>(scanner.keyword()) << " instead of "
                         << static_cast<int>(keywordOf(reference.word)) << " for word \""
                         << reference.word << "\"";
            else if (eof != scanner.atEnd() || error != scanner.failed())
                result = ::testing::AssertionFailure()
                         << "indicators end " << scanner.atEnd() << " error " << scanner.failed()
                         << " instead of " << eof << " " << error;
            else
                result = sameNumbers(scanner.piece(), scanner.pieceLength());
            if (!result)
                result << " (pass " << pass + 1 << ", read " << count + 1 << ", chunk " << chunk
                       << ")";
            if ((eof || error) && beyond-- <= 0)
                break;
        }
    }
    std::fclose(referenceFile);
    std::fclose(scannerFile);
    return result;
}

// 80 is one byte more than the longest piece. The small sizes put chunk ends inside many lines,
// and the uneven ones move them to ever different columns.
const std::size_t chunkSizes[] = {80, 81, 97, 160, 4096, AsciiScanner::defaultChunk};

TEST(AsciiScannerDiff, EdgeNumbersInEveryPosition) {
    for (const std::string& n : stltest::edgeNumbers()) {
        // Besides standing in each position, the number is glued to its neighbours: an n of ".5"
        // makes "vertex .54 5 6" and "vertex 1 2.5 3".
        for (const std::string& line :
             {"vertex " + n, "vertex " + n + " 2 3", "vertex 1 " + n + " 3", "vertex 1 2 " + n,
              "vertex " + n + " " + n + " " + n + "\n", "vertex " + n + "4 5 6",
              "vertex\t" + n + "\t" + n + "\t" + n + " junk\r\n", "vertex 1 2" + n + " 3"}) {
            EXPECT_TRUE(sameNumbers(line.c_str(), line.size()));
        }
    }
}

TEST(AsciiScannerDiff, LinesWithoutNumbers) {
    // Strings with a NUL inside need their length spelled out, or the constructor would stop at
    // the NUL. The first word is skipped whatever it is: "1 2 3 4" yields 2, 3 and 4, while
    // "vertex,1,2,3" is a single word with no number after it.
    const std::string lines[] = {"",
                                 " ",
                                 "\n",
                                 "vertex",
                                 "vertex ",
                                 "vertex\n",
                                 "  vertex \r\n",
                                 "vertex 1",
                                 "vertex 1 2",
                                 "vertex 1 2\n",
                                 "vertex 1 2 ",
                                 std::string("vertex 1\0 2 3", 13),
                                 std::string("\0vertex 1 2 3", 13),
                                 std::string("vertex\0 1 2 3", 13),
                                 std::string("vertex 1 2 3\0", 13),
                                 "vertex,1,2,3",
                                 "1 2 3 4",
                                 "vertex 1 2 3 4"};
    for (const std::string& line : lines)
        EXPECT_TRUE(sameNumbers(line.data(), line.size()));
}

// Two pages, the second unreadable: bytes placed to end at the first page's end may be read to
// there and no further, so a read past them faults whether or not a sanitizer watches.
class GuardedPage {
public:
    GuardedPage() {
        const long page = ::sysconf(_SC_PAGESIZE);
        size = static_cast<std::size_t>(page);
        void* pages =
            ::mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED || ::mprotect(static_cast<char*>(pages) + size, size, PROT_NONE))
            std::abort();
        base = static_cast<char*>(pages);
    }
    ~GuardedPage() { ::munmap(base, 2 * size); }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    // Room for `bytes` bytes that end where the readable memory ends.
    char* endingRoom(std::size_t bytes) const { return base + size - bytes; }

private:
    char* base;
    std::size_t size;
};

// Vertex lines whose numbers reach the edges of the whole-line conversion: the 48 bytes after the
// word it classifies at once, the 64 bits of its masks, pieces of 64 bytes and of 79. Each piece
// of each line ends where the conversion's slack runs into an unreadable page: the same numbers
// as the reference, and no read beyond the slack.
TEST(AsciiScannerDiff, VertexPiecesEndingAtUnreadableMemory) {
    std::vector<std::string> lines = {
        "vertex -3.835604e+001  4.000000e+001  5.000000e+000\n", // 46 bytes after the word
        "vertex 1844674.4073709551621 0 0",
        "      vertex -0.0195797142 49.984459 1.24653459e-05\r\n",
    };
    // The numbers pushed right, so that the text after the word is `after` bytes long and ends
    // with the last digit, or with a line feed.
    for (const std::size_t after : {47, 48, 49, 57, 58, 63, 64, 65, 73}) {
        const std::string numbers = "1.5 -2.25 31415926";
        lines.push_back("vertex" + std::string(after - numbers.size(), ' ') + numbers);
        lines.push_back("vertex" + std::string(after - numbers.size() - 1, ' ') + numbers + "\n");
    }
    lines.push_back(std::string(64 - 20, ' ') + "vertex 1 2 3.5 7 8 9"); // a 64-byte piece
    const GuardedPage page;
    for (const std::string& line : lines)
        for (std::size_t length = 1; length <= std::min<std::size_t>(line.size(), 79); ++length)
            EXPECT_TRUE(sameNumbers(line.data(), length,
                                    page.endingRoom(length + znTranslatorStl::vertexPieceSlack)))
                << "piece of " << length << " bytes";
}

TEST(AsciiScannerDiff, GeneratedVertexLines) {
    stltest::LineCorpus corpus(20240611);
    for (int i = 0; i < 200000; ++i) {
        std::string line = corpus.vertexLine();
        line.resize(std::min<std::size_t>(line.size(), 79));
        // ASSERT ends the test at the first mismatch instead of printing up to 200000 of them.
        ASSERT_TRUE(sameNumbers(line.data(), line.size()));
    }
}

// The fast conversion of m * 10^s (m up to 2^24, s around -8 to 10) in the forms it takes:
// "%e" with its seven digits, an integer with an exponent, digits with a point. The tie-breaks
// of rounding are the risk, so mantissas near 2^24 and every scale at the edges come often.
TEST(AsciiScannerDiff, ScaledMantissas) {
    std::mt19937 random(42);
    // Floats hold every integer up to 2^24. 2^24 + 1 = 16777217 lies halfway between two floats,
    // and the range of m below reaches just that far.
    const std::uint64_t top = std::uint64_t{1} << 24;
    for (int i = 0; i < 300000; ++i) {
        std::uint64_t m = random() % (top + 2);
        if (i % 4 == 0)
            m = top - 8 + random() % 16;
        // Comes after the choice near 2^24 and replaces it when i is a multiple of both 4 and 7.
        if (i % 7 == 0)
            m = 1000000 + random() % 9000000; // seven digits, as %e writes them
        // Gives -12 to 12, past both ends of the fast range. The cast comes before the
        // subtraction, which would wrap around in unsigned arithmetic.
        const int scale = static_cast<int>(random() % 25) - 12;
        char number[64];
        switch (i % 3) {
        // The point after the first digit is made up for in the exponent: m = 1234567 with scale
        // -3 gives 7 - 1 - 3 = 3, so "1.234567e+03".
        case 0: {
            const std::string digits = std::to_string(m);
            std::snprintf(number, sizeof number, "%c.%se%+03d", digits[0], digits.c_str() + 1,
                          scale + static_cast<int>(digits.size()) - 1);
            break;
        }
        case 1:
            std::snprintf(number, sizeof number, "%llue%d", static_cast<unsigned long long>(m),
                          scale);
            break;
        default: {
            std::string digits = std::to_string(m);
            // The number of digits before the decimal point. For m = 1234567, scale -3 gives 4 and
            // "1234.567", scale -9 gives -2 and "0.001234567", and scale 2 gives 9 and
            // "123456700".
            const int point = static_cast<int>(digits.size()) + scale;
            if (point <= 0)
                digits = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
            else if (point < static_cast<int>(digits.size()))
                digits = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                         digits.substr(static_cast<std::size_t>(point));
            else
                digits += std::string(static_cast<std::size_t>(point) - digits.size(), '0');
            // The longest text has 8 digits and 12 zeros, so the cut at 40 shortens nothing, and a
            // line with three such numbers stays below 79 characters.
            std::snprintf(number, sizeof number, "%s", digits.substr(0, 40).c_str());
            break;
        }
        }
        // The minus sign also covers -0 when m is 0, which the bitwise comparison tells apart from
        // 0.
        const std::string line = std::string("vertex ") + number + " -" + number + " " + number;
        ASSERT_TRUE(sameNumbers(line.data(), line.size()));
    }
}

TEST(AsciiScannerDiff, HandWrittenFiles) {
    const std::string longLine = "solid " + std::string(100, 'n') + "\n";
    // Several lengths sit at the limit of 79: 78 characters and a line feed fill one piece, while
    // 79 characters, or 78 with CR LF, leave the line feed as a piece of its own. The 200 spaces
    // make two blank pieces before the one that holds "vertex".
    const std::string cases[] = {
        "",
        "\n",
        "solid a\nendsolid a\n",
        "solid a\nendsolid a",
        "solid a\r\nfacet normal 0 0 1\r\nendsolid\r\n",
        longLine,
        std::string(79, 'x'),
        std::string(79, 'x') + "\n",
        std::string(78, 'x') + "\n",
        std::string(78, 'x') + "\r\n",
        std::string(158, 'x'),
        std::string(200, ' ') + "vertex 1 2 3\n",
        "vertex 1 2 3\n\n\n",
        "\n\n\nvertex 1 2 3",
        std::string("solid\0 a\nvertex\0 1 2 3\n\0\0\0\n", 26),
        "\tVERTEX\t1\t2\t3\v\f\r\n",
        "  outer loop\n      vertex 1e 2e+ 3\n",
    };
    for (const std::string& bytes : cases) {
        for (std::size_t chunk : chunkSizes)
            EXPECT_TRUE(sameReads(bytes, chunk))
                << "file \"" << escaped(bytes.data(), bytes.size()) << "\"";
    }
}

TEST(AsciiScannerDiff, GeneratedFiles) {
    stltest::LineCorpus corpus(7);
    for (int i = 0; i < 400; ++i) {
        const std::string bytes = corpus.file(1 + corpus.pick(300));
        const std::size_t chunk = chunkSizes[i % std::size(chunkSizes)];
        ASSERT_TRUE(sameReads(bytes, chunk)) << "generated file " << i;
    }
}

TEST(AsciiScannerDiff, ByteSoup) {
    stltest::LineCorpus corpus(99);
    for (int i = 0; i < 300; ++i) {
        const std::string bytes = corpus.soup(corpus.pick(3000));
        // The chunk sizes are taken in turn, so the 300 inputs give 50 to each of the six.
        ASSERT_TRUE(sameReads(bytes, chunkSizes[i % std::size(chunkSizes)])) << "soup " << i;
    }
}

TEST(AsciiScannerDiff, LargeFileAcrossChunks) {
    stltest::LineCorpus corpus(3);
    std::string bytes;
    // Three default chunks of text make the scanner refill its buffer in mid-file.
    while (bytes.size() < 3 * AsciiScanner::defaultChunk)
        bytes += corpus.anyLine();
    EXPECT_TRUE(sameReads(bytes, AsciiScanner::defaultChunk));
    // Chunk ends at 4099 shift by 3 bytes each time against multiples of 4096, so they fall in
    // other places than with the sizes above.
    EXPECT_TRUE(sameReads(bytes, 4099));
}

TEST(AsciiScannerDiff, ReadErrorAfterTheBytes) {
    stltest::LineCorpus corpus(11);
    // The error strikes at once, after a whole line, inside a line and right after a full piece.
    // In the 79-character case fgets has its limit before it meets the error, so only the next
    // read reports it.
    const std::string cases[] = {"",
                                 "solid a\n",
                                 "solid a",
                                 "solid a\nvertex 1 2 3\nend",
                                 std::string(79, 'x'),
                                 std::string(100, 'y') + "\n"};
    // Both are needed because glibc's fgets drops a partial line on EIO but hands it over on
    // EAGAIN.
    for (const int error : {EIO, EAGAIN}) {
        for (const std::string& bytes : cases) {
            for (std::size_t chunk : chunkSizes)
                EXPECT_TRUE(sameReads(bytes, chunk, error)) << "errno " << error;
        }
        // The 6 is the number of entries in chunkSizes and has to change along with that array.
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(sameReads(corpus.file(1 + corpus.pick(50)), chunkSizes[i % 6], error));
    }
}

} // namespace
