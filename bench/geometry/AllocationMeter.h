#pragma once

#include <cstddef>

// Counts the bytes that operator new hands out in this process (the libraries' allocations
// included), so a benchmark can report an algorithm's working memory.
namespace benchsupport {

struct AllocationMeter {
    // Starts a new measurement: the peak is taken relative to what is allocated now.
    static void reset();
    // Most bytes held at once since reset(), beyond what was held then.
    static std::size_t peakSinceReset();
};

// Peak resident memory of the process so far (VmHWM), in bytes; 0 when unknown.
std::size_t peakResidentBytes();

} // namespace benchsupport
