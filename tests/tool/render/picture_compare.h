#pragma once

// A picture compared with a stored reference PNG within a small tolerance, and the reference
// written instead where STLIO_UPDATE_PICTURES is set (to make or renew them after a deliberate
// change to the drawing; look at them before committing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MeshPicture.h"

namespace stltest {

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Pixels whose channels differ by more than 8 from the reference's: at most 1 in 200. A change
// of the drawing's rounding passes; a line, a tint or a face moved or gone does not.
inline ::testing::AssertionResult matchesReference(const stlio::Picture& picture,
                                                   const std::filesystem::path& reference) {
    if (std::getenv("STLIO_UPDATE_PICTURES")) {
        writeBytes(reference, stlio::encodePng(picture));
        return ::testing::AssertionSuccess() << "written";
    }
    if (!std::filesystem::exists(reference))
        return ::testing::AssertionFailure() << reference << " is missing";
    const stlio::Picture expected = stlio::decodePng(readBytes(reference));
    if (expected.width != picture.width || expected.height != picture.height)
        return ::testing::AssertionFailure()
               << "size " << picture.width << "x" << picture.height << ", reference "
               << expected.width << "x" << expected.height;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
        for (std::size_t k = 0; k < 4; ++k)
            if (std::abs(int(picture.rgba[i + k]) - int(expected.rgba[i + k])) > 8) {
                ++differing;
                break;
            }
    const std::size_t pixels = picture.rgba.size() / 4;
    if (differing * 200 > pixels)
        return ::testing::AssertionFailure()
               << differing << " of " << pixels << " pixels differ from " << reference;
    return ::testing::AssertionSuccess();
}

} // namespace stltest
