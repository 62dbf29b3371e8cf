// Labels, texts and identifiers: each holds its own copy of its text, gives it back as UTF-8,
// and append_ joins two texts into a new one.

#include <string>

#include <gtest/gtest.h>

#include "print_istring.h"

#include <znModelDefn/strings.h>

namespace {

using namespace znModelDefn;
using znString::IString;

TEST(TextEntities, HoldTheirOwnCopy) {
    char bytes[] = "bracket";
    std::string header = "solid part";
    IString wide(L"dir/bracket.stl");

    Reference<label> fromBytes = new label(bytes);
    Reference<text> type = new text("TOP_LEVEL_ASSEMBLY_PART");
    Reference<label> fromWide = new label(wide);
    Reference<identifier> id = new identifier(bytes);
    znString::CString cheader(header.c_str());
    Reference<identifier> fromCString = new identifier(cheader);

    // All three sources change after the entities were built; an entity that only pointed at its
    // source would now show the new text.
    bytes[0] = 'X';
    wide.append(L".bak");
    cheader = "changed";

    EXPECT_STREQ(fromBytes->asUTF8(), "bracket");
    EXPECT_STREQ(type->asUTF8(), "TOP_LEVEL_ASSEMBLY_PART");
    EXPECT_EQ(fromWide->asString(), L"dir/bracket.stl");
    EXPECT_STREQ(id->c_str(), "bracket");
    EXPECT_STREQ(fromCString->c_str(), "solid part");

    // Each temporary handle lives until the end of its full statement, so the text pointer is
    // still valid while it is compared. The cast on the null pointer selects the narrow-text
    // constructor, which turns null into an empty text.
    EXPECT_STREQ(Reference<identifier>(new identifier(""))->c_str(), "");
    EXPECT_STREQ(Reference<label>(new label(static_cast<const char*>(nullptr)))->asUTF8(), "");
}

TEST(TextEntities, Utf8OfNonAsciiText) {
    struct Case {
        const wchar_t* wide;
        const char* utf8;
    };
    // Each row is checked in both directions, wide to UTF-8 and back. In the last one 0xDCE9 is
    // 0xDC00 plus the byte 0xE9, so the lone byte survives the round trip.
    const Case cases[] = {
        {L"", ""},
        {L"Br\u00FCcke", "Br\303\274cke"},
        {L"\u90E8\u54C1", "\xE9\x83\xA8\xE5\x93\x81"},
        {L"caf\xDCE9", "caf\xE9"}, // a legacy byte of a file name comes back as that byte
    };
    for (const Case& c : cases) {
        Reference<label> fromWide = new label(IString(c.wide));
        Reference<label> fromUtf8 = new label(c.utf8);
        const char* first = fromWide->asUTF8();
        EXPECT_STREQ(first, c.utf8);
        EXPECT_EQ(fromUtf8->asString(), c.wide);
        // The second call must not move or free the buffer that first points at.
        fromWide->asUTF8();
        EXPECT_STREQ(first, c.utf8) << "valid while the entity lives";
    }
}

TEST(TextEntities, AppendJoinsIntoANewText) {
    struct Case {
        const wchar_t* first;
        const char* second;
        const wchar_t* joined;
    };
    // The underscore appears only when there is something to join: an empty or null second text
    // gives "bracket", not "bracket_".
    const Case cases[] = {
        {L"bracket", "geom_set", L"bracket_geom_set"},
        {L"Br\u00FCcke", "geom_set", L"Br\u00FCcke_geom_set"},
        {L"bracket", "", L"bracket"},
        {L"bracket", nullptr, L"bracket"},
    };
    for (const Case& c : cases) {
        const IString first(c.first);
        EXPECT_EQ(shared_istring::append_(first, c.second), c.joined);
        EXPECT_EQ(first, c.first) << "the first text is left as it was";
    }
}

} // namespace
