#pragma once

#include <filesystem>

namespace stltest {

// Number of file descriptors the process holds (the listing's own one included, the same on
// every call).
inline int openDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

} // namespace stltest
