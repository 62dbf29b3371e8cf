// base64(), in which the page holds its pictures and meshes: the standard's test vectors (every
// length of a last group, and its padding) and bytes with the high bit set.

#include <gtest/gtest.h>

#include <string>

#include "PathText.h"

namespace {

TEST(Base64, TheStandardsVectorsAndHighBytes) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00\x80", 4), "//4AgA=="},
        {std::string("\x89PNG\r\n\x1a\n", 8), "iVBORw0KGgo="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stlio::base64(c.bytes), c.text) << c.text;
}

} // namespace
