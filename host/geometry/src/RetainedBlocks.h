#pragma once

#include <cstddef>

// The large blocks that mesh arrays give back, kept mapped for the next arrays instead of being
// returned to the system at once. A fresh page costs a fault and the kernel's clearing of it,
// which, when other work has used the memory since, costs more than clearing a kept page: an
// import that follows another reader's in the same process takes 102 ms against 72 ms with its
// blocks kept (stlio_compare, 1M-facet binary sphere, medians of 9 rounds; 10M: 1379 against
// 927). Kept pages are marked free for the system (MADV_FREE), which may still take them when
// memory runs short, and the process never keeps more than its large blocks once held at the
// same time, so keeping them does not raise its peak.
//
// Threads: guarded by a lock; any thread may call.

namespace znGeom::detail {

// The size from which mesh arrays are mapped blocks of their own, and so kept when given back.
inline constexpr std::size_t largeBlock = std::size_t(1) << 20;

// A kept block of exactly `length` bytes (a multiple of the page size), zeroed; null when none
// is long enough. The block counts as in use from now on.
void* takeRetained(std::size_t length) noexcept;

// Keeps the `length` bytes at `block` (a multiple of the page size, from takeRetained() or
// noteMapped()), which are no longer in use; they are joined to a kept neighbour.
void retainBlock(void* block, std::size_t length) noexcept;

// Counts a freshly mapped block of `length` bytes as in use.
void noteMapped(std::size_t length) noexcept;

// Returns every kept block to the system; the blocks in use are not touched.
void releaseRetained() noexcept;

} // namespace znGeom::detail
