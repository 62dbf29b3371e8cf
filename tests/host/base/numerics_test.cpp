// Byte order of file data, the vector product, and the host's list.

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <znBase/ByteOrder.h>
#include <znBase/List.h>
#include <znBase/Vector.h>

namespace {

// Little-endian bytes as a file holds them, read the way a reader reads them (memcpy).
TEST(SwapLittle, IntFromFileBytes) {
    struct Case {
        unsigned char bytes[4];
        int value;
    };
    // The lowest byte comes first: 78 56 34 12 gives 0x12345678. The last row sets only the top
    // bit, which is the sign bit, hence INT32_MIN.
    const Case cases[] = {
        {{0x01, 0x00, 0x00, 0x00}, 1},          {{0x00, 0x01, 0x00, 0x00}, 256},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678}, {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
    };
    for (const Case& c : cases) {
        int raw;
        std::memcpy(&raw, c.bytes, sizeof raw);
        // The int form returns the converted value, while the float form below converts its array
        // in place.
        EXPECT_EQ(znOS::swapLittle(raw), c.value);
    }
}

TEST(SwapLittle, FloatsInPlace) {
    const unsigned char bytes[] = {
        0x00, 0x00, 0x80, 0x3F, // 1.0
        0x00, 0x00, 0x20, 0xC1, // -10.0
        0x00, 0x00, 0x00, 0x00, // 0.0
        0xDB, 0x0F, 0x49, 0x40, // pi as float
    };
    float values[4];
    std::memcpy(values, bytes, sizeof values);
    // The count is 3 although the array holds 4, so the last float must keep its bytes, which read
    // as pi on a little-endian host.
    znOS::swapLittle(values, 3);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], -10.0f);
    EXPECT_EQ(values[2], 0.0f);
    EXPECT_EQ(values[3], 3.14159274f);
    // A count of zero must leave even the first element alone.
    znOS::swapLittle(values, 0);
    EXPECT_EQ(values[0], 1.0f);
}

TEST(Vector, CrossIsRightHanded) {
    using znLinear::Vector;
    struct Case {
        Vector a, b, product;
    };
    // Swapping the operands flips the sign, and parallel vectors give zero. For {1,2,3} and
    // {4,5,6}: x = 2*6 - 3*5 = -3, y = 3*4 - 1*6 = 6, z = 1*5 - 2*4 = -3. Small whole numbers make
    // the exact comparison valid.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}}, {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vector p = znLinear::cross(c.a, c.b);
        EXPECT_EQ(p, c.product) << p.x << " " << p.y << " " << p.z;
    }
    // Counterclockwise vertices seen from +z give a normal along +z.
    const Vector v1{0, 0, 0}, v2{1, 0, 0}, v3{0, 1, 0};
    EXPECT_GT(znLinear::cross(v2 - v1, v3 - v1).z, 0.0);
}

TEST(List, StartsEmptyAndKeepsInsertionOrder) {
    zn::list<std::string> items;
    EXPECT_TRUE(items.isEmpty());
    EXPECT_EQ(items.begin(), items.end());
    // The letters are out of order so that a list that sorted them would give "abc" and fail.
    for (const char* s : {"b", "a", "c"})
        items.append(s);
    // A wrong size ends the test here, before items[1] is indexed.
    ASSERT_EQ(items.size(), 3u);
    std::string joined;
    for (const std::string& s : items)
        joined += s;
    EXPECT_EQ(joined, "bac");
    EXPECT_EQ(items[1], "a");
    items.clear();
    EXPECT_TRUE(items.isEmpty());
}

} // namespace
