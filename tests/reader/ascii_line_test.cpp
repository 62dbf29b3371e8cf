// The ASCII reader's line steps on their own: pieces of at most 79 characters, the first word
// and the vertex numbers.

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "ascii_line.h"
#include "scripted_stream.h"

namespace stltest {
namespace {

using znTranslatorStl::equalsIgnoringCase;
using znTranslatorStl::firstWord;
using znTranslatorStl::parseVertex;
using znTranslatorStl::readPiece;

TEST(ReadPiece, LongLineComesInPiecesOf79) {
    const std::string longLine = std::string(100, 'a') + "\n";
    std::FILE* file = scriptedStream({{longLine}});
    char line[80] = "";
    ASSERT_TRUE(readPiece(file, line));
    EXPECT_EQ(std::string(line), std::string(79, 'a'));
    ASSERT_TRUE(readPiece(file, line));
    EXPECT_EQ(std::string(line), std::string(21, 'a') + "\n");
    EXPECT_FALSE(readPiece(file, line));
    EXPECT_EQ(std::string(line), std::string(21, 'a') + "\n") << "end of file keeps the line";
    std::fclose(file);
}

TEST(ReadPiece, ReadErrorKeepsThePreviousLine) {
    // fgets may have written the partial "vert" into its buffer before failing.
    std::FILE* file = failingStream("vert", EIO);
    char line[80] = "endloop\n";
    EXPECT_FALSE(readPiece(file, line));
    EXPECT_STREQ(line, "endloop\n");
    EXPECT_TRUE(std::ferror(file));
    std::fclose(file);
}

TEST(FirstWord, TakesTheFirstWordAndKeepsItOnBlankLines) {
    char word[80] = "";
    firstWord("  \tfacet normal 0 0 1\r\n", word);
    EXPECT_STREQ(word, "facet");
    firstWord("\r\n", word);
    EXPECT_STREQ(word, "facet");
    firstWord("", word);
    EXPECT_STREQ(word, "facet");
    firstWord(std::string(79, 'w').c_str(), word);
    EXPECT_EQ(std::string(word), std::string(79, 'w'));
}

struct VertexLine {
    const char* line;
    int conversions;
    float xyz[3];
};

TEST(ParseVertex, ConversionsOfVertexLines) {
    const VertexLine cases[] = {
        {"vertex 1 2 3\n", 3, {1, 2, 3}},
        {"  VERTEX\t-1.5e2 .25 +7\r\n", 3, {-150, 0.25f, 7}},
        {"vertex 1 2 3 4\n", 3, {1, 2, 3}},
        {"vertex 1 2\n", 2, {}},
        {"vertex 1,2,3\n", 1, {}},
        {"vertex x 2 3\n", 0, {}},
        {"vertex\n", EOF, {}},
        {"\n", EOF, {}},
    };
    for (const VertexLine& c : cases) {
        float xyz[3] = {};
        EXPECT_EQ(parseVertex(c.line, xyz), c.conversions) << c.line;
        if (c.conversions == 3) {
            EXPECT_EQ(xyz[0], c.xyz[0]) << c.line;
            EXPECT_EQ(xyz[1], c.xyz[1]) << c.line;
            EXPECT_EQ(xyz[2], c.xyz[2]) << c.line;
        }
    }
}

TEST(EqualsIgnoringCase, AsciiLettersOnly) {
    EXPECT_TRUE(equalsIgnoringCase("SOLID", "solid"));
    EXPECT_TRUE(equalsIgnoringCase("EndSolid", "endsolid"));
    EXPECT_FALSE(equalsIgnoringCase("solid1", "solid"));
    EXPECT_FALSE(equalsIgnoringCase("soli", "solid"));
    EXPECT_FALSE(equalsIgnoringCase("", "solid"));
    // Latin-1 capital and small A grave: equal only under a locale's rules, never here.
    EXPECT_FALSE(equalsIgnoringCase("\xC0", "\xE0"));
    // '@' and '`' sit next to the letters; they must not fold into them.
    EXPECT_FALSE(equalsIgnoringCase("@", "`"));
    EXPECT_FALSE(equalsIgnoringCase("[", "{"));
}

} // namespace
} // namespace stltest
