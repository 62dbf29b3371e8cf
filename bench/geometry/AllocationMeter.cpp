/*
 * Replaces the global operator new and delete forms below with ones that keep a running total of
 * held heap bytes and its highest value. A measurement moves the base and the peak to the current
 * total, and its result is the peak's rise above that base. Resident memory is a separate figure,
 * read from the kernel's status file.
 */
#include "AllocationMeter.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Single-threaded benchmarks: plain counters are enough.
std::size_t heldBytes = 0;
std::size_t baseBytes = 0;
std::size_t peakBytes = 0;

void* allocate(std::size_t size) {
    // malloc(0) may return null, which would look like a failure.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts the block's usable size, not the request, since release can get the same figure again
    // from the pointer alone.
    heldBytes += malloc_usable_size(p);
    if (heldBytes > peakBytes)
        peakBytes = heldBytes;
    return p;
}

void release(void* p) noexcept {
    if (!p)
        return;
    heldBytes -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace benchsupport {

void AllocationMeter::reset() {
    baseBytes = heldBytes;
    peakBytes = heldBytes;
}

std::size_t AllocationMeter::peakSinceReset() {
    return peakBytes - baseBytes;
}

std::size_t peakResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    std::size_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtoull(line + 6, nullptr, 10);
    std::fclose(f);
    return kb * 1024;
}

} // namespace benchsupport
