// File names: the base name that names an imported product, value semantics, and the existence
// test that must find files whose names are not ASCII, or not even valid UTF-8.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "print_istring.h"

#include <znBase/Filename.h>

namespace {

using znOS::Filename;
using znString::IString;

// The text passes through c_str(), so it ends at the first NUL. Callers also hand in bytes that
// are not valid UTF-8, such as a lone 0xE9, despite the parameter's name.
Filename nameOf(const std::string& utf8) {
    return Filename(IString(utf8.c_str()));
}

TEST(Filename, BaseTrunkIsTheLastComponentWithoutItsLastExtension) {
    struct Case {
        const char* path;
        const char* trunk;
    };
    // Only a dot in the last component counts, so "dir.v2/no_extension" keeps its whole name, and
    // a leading dot starts no extension: ".stl" stays ".stl". The octal escapes stop after three
    // digits; a hex escape before the "c" of "cke" would swallow that letter.
    const Case cases[] = {
        {"part.stl", "part"},
        {"dir/a.b.stl", "a.b"},
        {"/abs/dir/Part.STL", "Part"},
        {"no_extension", "no_extension"},
        {"dir/no_extension", "no_extension"},
        {"dir.v2/no_extension", "no_extension"},
        {".stl", ".stl"},
        {"dir/.hidden.stl", ".hidden"},
        {"trailing.", "trailing"},
        {"dir/", ""},
        {"", ""},
        {"Z\303\274rich/Br\303\274cke.stl", "Br\303\274cke"},
        {"legacy/caf\xE9.stl", "caf\xE9"},
    };
    for (const Case& c : cases) {
        const Filename name = nameOf(c.path);
        EXPECT_STREQ(name.baseTrunk().asMultibyte(), c.trunk) << "path \"" << c.path << "\"";
    }
}

TEST(Filename, BaseTrunkStaysValidAcrossCalls) {
    Filename name = nameOf("dir/bracket.stl");
    const IString& trunk = name.baseTrunk();
    const char* text = trunk.asMultibyte();
    // The result is dropped on purpose: this call must not free or move the characters that text
    // already points to.
    name.baseTrunk();
    EXPECT_STREQ(text, "bracket");
    EXPECT_EQ(trunk, L"bracket");

    // The text is a plain public field, so no setter runs that could refresh a stored trunk.
    name.text = IString(L"other/gear.stl");
    EXPECT_EQ(name.baseTrunk(), L"gear") << "the trunk follows a changed text";
}

TEST(Filename, HasValueSemantics) {
    Filename original = nameOf("dir/part.stl");
    Filename copy(original);
    // The copy becomes "dir/part.stl.bak"; dropping just the last extension leaves "part.stl".
    copy.text.append(L".bak");
    EXPECT_EQ(original.text, L"dir/part.stl");
    EXPECT_EQ(copy.baseTrunk(), L"part.stl");

    Filename assigned;
    EXPECT_TRUE(assigned.text.isEmpty());
    assigned = original;
    original.text = IString(L"x");
    EXPECT_EQ(assigned.text, L"dir/part.stl");
    EXPECT_EQ(assigned.baseTrunk(), L"part");
}

class DoesFileExist : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stlio-base-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer. If it fails, the assertion leaves SetUp with root still empty, and the
        // test body is skipped.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // With an error code remove_all reports failure without throwing, so a failed removal does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    // Creates an empty file; `name` is raw bytes, as the file system stores them.
    std::string touch(const std::string& name) {
        const std::string path = root + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        // ASSERT_NE needs a void function and this one returns the path, so the failure is only
        // recorded and fclose needs its own null check.
        EXPECT_NE(f, nullptr) << path;
        if (f)
            std::fclose(f);
        return path;
    }
    std::string root;
};

TEST_F(DoesFileExist, FindsFilesByTheirByteNames) {
    const char* names[] = {"part.stl", "Br\303\274cke.stl", "caf\xE9.stl"};
    for (const char* name : names) {
        const std::string path = touch(name);
        EXPECT_TRUE(znOS::doesFileExist(nameOf(path))) << path;
    }
}

TEST_F(DoesFileExist, MissingAndEmptyNames) {
    EXPECT_FALSE(znOS::doesFileExist(nameOf(root + "/missing.stl")));
    EXPECT_FALSE(znOS::doesFileExist(nameOf(root + "/missing/part.stl")));
    EXPECT_FALSE(znOS::doesFileExist(Filename()));
    // A directory is an entry of that name too; opening it is what fails later.
    EXPECT_TRUE(znOS::doesFileExist(nameOf(root)));
}

} // namespace
