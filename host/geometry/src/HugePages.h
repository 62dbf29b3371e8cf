#pragma once

#include <cstddef>
#include <memory>

namespace znGeom::detail {

// Asks the system to back the untouched block [p, p + bytes) with huge pages where it offers
// them: a fresh array of millions of ints otherwise costs thousands of page faults, more than the
// algorithm that fills it (bench/geometry, Release, 1M-facet sphere soup, with against without:
// merge 52 ms against 61 ms, adjacency and duplicate removal 25 against 33, compaction 17 against
// 22). A hint only; does nothing for small blocks or elsewhere.
void adviseHugePages(void* p, std::size_t bytes) noexcept;

// An uninitialised working array of `count` ints, advised as above.
inline std::unique_ptr<int[]> workArray(std::size_t count) {
    std::unique_ptr<int[]> array(new int[count]);
    adviseHugePages(array.get(), count * sizeof(int));
    return array;
}

} // namespace znGeom::detail
