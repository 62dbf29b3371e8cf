// The host's narrow and wide strings: value semantics, trailing-space stripping, and the UTF-8
// conversion that must give back any byte text, valid UTF-8 or not.

#include <cstring>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "print_istring.h"

#include <znBase/CString.h>
#include <znBase/IString.h>

namespace {

using znString::CString;
using znString::IString;

// Each copy must own its text: stripping or reassigning one string leaves the other as it was.
TEST(CString, CopiesAreIndependentValues) {
    char source[] = "title  ";
    CString original(source);
    source[0] = 'X';
    EXPECT_STREQ(original.c_str(), "title  ") << "the text is copied, not referenced";

    CString copy(original);
    copy.rstripSpaces();
    EXPECT_STREQ(copy.c_str(), "title");
    EXPECT_STREQ(original.c_str(), "title  ");

    // The order matters: the source is reassigned after the assignment, so a target that merely
    // shared the source's buffer would now read "other" or freed memory.
    CString assigned;
    assigned = original;
    original = "other";
    EXPECT_STREQ(assigned.c_str(), "title  ");

    // A null pointer gives an empty string whose c_str() is not null, since EXPECT_STREQ tells a
    // null pointer from "".
    EXPECT_STREQ(CString(nullptr).c_str(), "");
    EXPECT_TRUE(CString().isEmpty());
}

// The strip stops at the first character from the end that is not a plain space: "tab then
// spaces\t  " loses two spaces and keeps its tab, and the two bytes of a no-break space stay
// whole.
TEST(CString, RstripSpacesRemovesTrailingSpacesOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"    ", ""},
        {"solid part   ", "solid part"},
        {"  leading", "  leading"},
        {"inner  spaces", "inner  spaces"},
        {"tab\t", "tab\t"},
        {"tab then spaces\t  ", "tab then spaces\t"},
        {"newline \n", "newline \n"},
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},
    };
    for (const Case& c : cases) {
        CString s(c.in);
        s.rstripSpaces();
        EXPECT_STREQ(s.c_str(), c.out) << "input \"" << c.in << "\"";
        // EXPECT_STREQ reads only up to the terminator, so a length left at its old value would
        // show up only here.
        EXPECT_EQ(s.length(), std::strlen(c.out));
    }
}

TEST(IString, CopyAppendsWithoutTouchingTheOriginal) {
    const IString name(L"bracket");
    IString copy(name);
    copy.append(L"_0");
    EXPECT_EQ(copy, L"bracket_0");
    EXPECT_EQ(name, L"bracket");

    // Appending null or an empty text changes nothing. Null is a legal argument here, not a
    // precondition failure.
    copy.append(static_cast<const wchar_t*>(nullptr));
    copy.append(L"");
    EXPECT_EQ(copy, L"bracket_0");

    IString assigned;
    assigned = copy;
    copy.append(L"x");
    EXPECT_EQ(assigned, L"bracket_0");

    // The alias makes source and target the same object. A move that freed its own buffer before
    // taking the source's would lose the text here.
    IString& alias = assigned;
    assigned = std::move(alias);
    EXPECT_EQ(assigned, L"bracket_0") << "moving a string onto itself keeps it";
}

TEST(IString, IsEmpty) {
    EXPECT_TRUE(IString().isEmpty());
    EXPECT_TRUE(IString(L"").isEmpty());
    EXPECT_TRUE(IString("").isEmpty());
    // The cast picks the narrow constructor; a bare nullptr would fit the wide one equally well.
    EXPECT_TRUE(IString(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_FALSE(IString(" ").isEmpty());
    EXPECT_FALSE(IString(L"\u00e9").isEmpty());
}

// Each byte text goes in as UTF-8, is held as the listed wide characters, and comes back out
// byte for byte. Bytes outside valid UTF-8 are held as U+DC80..U+DCFF.
TEST(IString, Utf8RoundTripsEveryByteText) {
    struct Case {
        const char* why;
        const char* bytes;
        const wchar_t* wide;
    };
    // An undecodable byte b is held as 0xDC00 + b: in "caf\xE9.stl" the E9 would open a three-byte
    // sequence, but '.' cannot continue it, so E9 becomes DCE9 and '.' stays. The wide text of
    // "bad continuation" is split in two because a hex escape swallows every hex digit after it,
    // and the A would join DCE2.
    const Case cases[] = {
        {"empty", "", L""},
        {"ASCII path", "dir/part.stl", L"dir/part.stl"},
        {"two-byte", "Z\xC3\xBCrich", L"Z\u00FCrich"},
        {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", L"\u65E5\u672C"},
        {"four-byte", "\xF0\x9F\x98\x80", L"\U0001F600"},
        {"Latin-1 byte", "caf\xE9.stl", L"caf\xDCE9.stl"},
        {"lone continuation", "\x80", L"\xDC80"},
        {"truncated sequence", "a\xC3", L"a\xDCC3"},
        {"bad continuation", "\xE2\x41",
         L"\xDCE2"
         L"A"},
        {"overlong slash", "\xC0\xAF", L"\xDCC0\xDCAF"},
        {"encoded surrogate", "\xED\xA0\x80", L"\xDCED\xDCA0\xDC80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", L"\xDCF4\xDC90\xDC80\xDC80"},
        {"byte 0xFF", "\xFF", L"\xDCFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const IString s(c.bytes);
        EXPECT_EQ(s, c.wide);
        // Starts as true so that the check below proves the conversion wrote false.
        bool lossy = true;
        EXPECT_STREQ(s.asMultibyte(znString::UTF8, &lossy), c.bytes);
        EXPECT_FALSE(lossy);
        // Building from the wide text shows that the bytes come from the characters held, not from
        // a remembered input.
        EXPECT_STREQ(IString(c.wide).asMultibyte(), c.bytes);
    }
}

TEST(IString, MultibyteTextStaysValidWhileTheStringLives) {
    // Octal escapes end after three digits; written in hex, \xBC would swallow the 'c' that
    // follows.
    IString s("Br\303\274cke");
    const char* first = s.asMultibyte(znString::UTF8, nullptr);
    // A second conversion and a copy come before the first pointer is read, so neither may free or
    // move the text handed out earlier.
    const char* second = s.asMultibyte(znString::UTF8, nullptr);
    const IString copy(s);
    EXPECT_STREQ(copy.asMultibyte(), "Br\303\274cke");
    EXPECT_STREQ(first, "Br\303\274cke");
    EXPECT_STREQ(second, "Br\303\274cke");
}

} // namespace
