// The reader's counting pass over whole buffers (AsciiScanner::countToTheEnd) against the same
// pass one read() at a time and against the reference steps (fgets, sscanf): the same "vertex"
// and "facet" counts, the same indicators, and a scanner left so that the reads after the
// rewind are the same, bit for bit, whatever the bytes and the chunk size.

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asciiScanner.h"
#include "asciiSolidReader.h"
#include "ascii_reference_lines.h"
#include "line_corpus.h"
#include "scripted_stream.h"

namespace {

using znTranslatorStl::AsciiKeyword;
using znTranslatorStl::AsciiScanner;
using znTranslatorStl::KeywordReads;

std::string printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", u);
            out += code;
        }
    }
    return out;
}

struct Outcome {
    KeywordReads reads;
    bool atEnd, failed;
};

::testing::AssertionResult sameOutcome(const char* what, const Outcome& want, const Outcome& got) {
    if (want.reads.vertices == got.reads.vertices && want.reads.facets == got.reads.facets &&
        want.atEnd == got.atEnd && want.failed == got.failed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << ": " << got.reads.vertices << " vertex and " << got.reads.facets
           << " facet reads, end " << got.atEnd << ", error " << got.failed << " instead of "
           << want.reads.vertices << ", " << want.reads.facets << ", " << want.atEnd << ", "
           << want.failed;
}

// The two scanners read alike: piece, word and indicators.
::testing::AssertionResult sameState(const AsciiScanner& want, const AsciiScanner& got) {
    const std::string wantPiece(want.piece(), want.pieceLength());
    const std::string gotPiece(got.piece(), got.pieceLength());
    if (wantPiece == gotPiece && want.keyword() == got.keyword() && want.atEnd() == got.atEnd() &&
        want.failed() == got.failed())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "piece \"" << printable(gotPiece) << "\" word " << static_cast<int>(got.keyword())
           << " end " << got.atEnd() << " error " << got.failed() << " instead of \""
           << printable(wantPiece) << "\" word " << static_cast<int>(want.keyword()) << " end "
           << want.atEnd() << " error " << want.failed();
}

// Counts the first version of the stream three ways, then rewinds both scanners onto the next
// versions (as the reader's second pass does, when the file changed between its passes) and
// compares them read by read to a few reads past the end.
::testing::AssertionResult sameCount(const std::vector<stltest::StreamVersion>& versions,
                                     std::size_t chunk) {
    std::FILE* referenceFile = stltest::scriptedStream(versions);
    std::FILE* oneByOneFile = stltest::scriptedStream(versions);
    std::FILE* wholeFile = stltest::scriptedStream(versions);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    {
        znTranslatorStl::AsciiReferenceLines reference(referenceFile);
        AsciiScanner oneByOne(oneByOneFile, chunk), whole(wholeFile, chunk);
        const KeywordReads referenceReads = znTranslatorStl::detail::countReadsOneByOne(reference);
        const KeywordReads oneByOneReads = znTranslatorStl::detail::countReadsOneByOne(oneByOne);
        const KeywordReads wholeReads = whole.countToTheEnd();
        const Outcome want{referenceReads, reference.atEnd(), reference.failed()};
        result = sameOutcome("one read at a time", want,
                             {oneByOneReads, oneByOne.atEnd(), oneByOne.failed()});
        if (result)
            result =
                sameOutcome("whole buffers", want, {wholeReads, whole.atEnd(), whole.failed()});
        if (result)
            result = sameState(oneByOne, whole);
        for (int rewinds = 1; rewinds < static_cast<int>(versions.size()) && result; ++rewinds) {
            oneByOne.rewind();
            whole.rewind();
            for (int beyond = 3; result && beyond > 0;) {
                oneByOne.read();
                whole.read();
                result = sameState(oneByOne, whole);
                if (oneByOne.atEnd() || oneByOne.failed())
                    --beyond;
            }
            if (!result)
                result << " after rewind " << rewinds;
        }
    }
    std::fclose(referenceFile);
    std::fclose(oneByOneFile);
    std::fclose(wholeFile);
    if (!result)
        result << " (chunk " << chunk << ")";
    return result;
}

::testing::AssertionResult sameCount(const std::string& bytes, std::size_t chunk,
                                     int failWith = 0) {
    return sameCount({{bytes, failWith}, {bytes, failWith}}, chunk);
}

// A line of `size` bytes, its line feed included, that starts with `word`.
std::string lineOf(const std::string& word, std::size_t size) {
    std::string line = word + " ";
    while (line.size() + 1 < size)
        line += "1 ";
    line.resize(size - 1);
    return line + "\n";
}

const std::size_t chunkSizes[] = {80, 81, 97, 160, 4096, AsciiScanner::defaultChunk};

TEST(AsciiCountDiff, HandWrittenFiles) {
    const std::string facet = "facet normal 0 0 1\n";
    const std::string vertex = "vertex 1 2 3\n";
    std::vector<std::string> cases = {
        "",
        "\n",
        "vertex",
        "vertex 1 2 3",                          // no final line feed
        vertex + "\n\n\n" + facet + "\n",        // blank lines repeat the word before them
        vertex + " \t\v\f\r\n" + facet + "  \n", // lines of white space only
        "\tVERTEX\t1\v\f\r\n  FaCeT\r\n",        // other white space, capitals, CR LF
        "vertexx 1\nfacets\nvertex\nfacet\nverte\nface\n",
        "vertex\tx\nfacet\rnormal\nvertex\vx\nfacet\fx\n",
        std::string("vertex\0 1 2 3\nfacet\0\n", 22),       // a zero byte ends the word
        std::string("vertex 1\n\0facet\n  \0vertex\n", 26), // ... or leaves the line without one
        std::string("vert\0ex\nfa\0cet\n", 15),
        std::string(15, ' ') + vertex + std::string(16, ' ') + vertex + std::string(17, ' ') +
            facet + std::string(70, ' ') + "facet\n",
    };
    // Lines about the piece limit: a piece holds at most 79 bytes, and the rest of a longer
    // line is read as pieces of its own, which may start with a word.
    for (const std::size_t size : {78, 79, 80, 81, 158, 159, 160})
        for (const char* word : {"vertex", "facet", "endloop"})
            cases.push_back(vertex + lineOf(word, size) + facet + lineOf(word, size) + "\n" +
                            std::string(79, ' ') + "vertex\n" + std::string(78, 'x') + "facet\n");
    for (const std::string& bytes : cases) {
        for (const std::size_t chunk : chunkSizes)
            EXPECT_TRUE(sameCount(bytes, chunk)) << "file \"" << printable(bytes) << "\"";
    }
}

// A small solid read with every chunk size up to past its end: each line in turn meets the end
// of a buffer and a refill, at every place in it.
TEST(AsciiCountDiff, EveryChunkSizeOverASmallSolid) {
    stltest::LineCorpus corpus(31);
    const std::string solid = stltest::solidText(corpus, 5) + "\n\n";
    for (std::size_t chunk = 80; chunk <= solid.size() + 80; ++chunk)
        ASSERT_TRUE(sameCount(solid, chunk));
}

TEST(AsciiCountDiff, MutatedSolids) {
    stltest::LineCorpus corpus(4242);
    for (int i = 0; i < 1500; ++i) {
        std::string text = stltest::solidText(corpus, 1 + corpus.pick(8));
        for (int m = 1 + corpus.pick(3); m > 0; --m)
            text = stltest::mutated(corpus, text);
        ASSERT_TRUE(sameCount(text, chunkSizes[i % std::size(chunkSizes)]))
            << "case " << i << ": \"" << printable(text) << "\"";
    }
}

TEST(AsciiCountDiff, GeneratedFilesAndByteSoup) {
    stltest::LineCorpus corpus(77);
    for (int i = 0; i < 600; ++i) {
        const std::string bytes =
            i % 3 == 2 ? corpus.soup(corpus.pick(3000)) : corpus.file(1 + corpus.pick(300));
        ASSERT_TRUE(sameCount(bytes, chunkSizes[i % std::size(chunkSizes)]))
            << "case " << i << ": \"" << printable(bytes) << "\"";
    }
}

TEST(AsciiCountDiff, LargeSolidAcrossChunks) {
    stltest::LineCorpus corpus(8);
    std::string text = stltest::solidText(corpus, 30000);
    EXPECT_TRUE(sameCount(text, AsciiScanner::defaultChunk));
    EXPECT_TRUE(sameCount(text, 4099));
}

// The second pass sees other bytes: an empty file keeps the line and the word the count left,
// a changed one starts afresh from either.
TEST(AsciiCountDiff, FileChangedBeforeTheRewind) {
    const std::string first[] = {"solid a\nvertex 1 2 3\n", "facet\nvertex 1 2 3\nfacet",
                                 "vertex 1 2 3\nfacet\n\n"};
    const std::string second[] = {"", "\n", "   \n\nsolid\n", "vertex 4 5 6\n"};
    for (const std::string& a : first)
        for (const std::string& b : second)
            for (const std::size_t chunk : chunkSizes)
                EXPECT_TRUE(sameCount({{a, 0}, {b, 0}}, chunk))
                    << "\"" << printable(a) << "\" then \"" << printable(b) << "\"";
}

TEST(AsciiCountDiff, ReadErrorAfterTheBytes) {
    stltest::LineCorpus corpus(12);
    const std::string longLine = lineOf("vertex", 160);
    const std::string cases[] = {"", "vertex 1 2 3\n", "vertex 1 2 3", longLine,
                                 longLine.substr(0, 150)};
    for (const int error : {EIO, EAGAIN}) {
        for (const std::string& bytes : cases)
            for (const std::size_t chunk : chunkSizes)
                EXPECT_TRUE(sameCount(bytes, chunk, error))
                    << "errno " << error << " after \"" << printable(bytes) << "\"";
        // After a read error other than EAGAIN the bytes of an unfinished last piece are lost
        // and the read that meets them delivers nothing: the line and the word stay as before.
        for (int i = 0; i < 100; ++i) {
            const std::string tail(static_cast<std::size_t>(corpus.pick(79)), 'x');
            ASSERT_TRUE(sameCount(stltest::solidText(corpus, 1 + corpus.pick(40)) + tail,
                                  chunkSizes[i % std::size(chunkSizes)], error))
                << "errno " << error << ", case " << i;
        }
    }
}

} // namespace
