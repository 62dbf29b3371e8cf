#pragma once

// The process's own memory figures, from /proc/self: what the import benchmarks, the memory
// steps and the big-file check report.

#include <cstdio>
#include <cstring>

namespace stliobench {

// A field of /proc/self/status in kB ("VmHWM": the peak resident size so far; "VmRSS"), or -1.
inline long statusKb(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':')
            std::sscanf(line + length + 1, "%ld", &kb);
    std::fclose(status);
    return kb;
}

// Starts a new peak: the kernel sets VmHWM back to the current resident size.
inline void resetPeakMemory() {
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

} // namespace stliobench
