#pragma once

#include <cstddef>

namespace znGeom::detail {

// Readies the pages of a fresh, untouched block of zeros before its first use (see
// FreshPages.cpp); a hint only: it never changes the block's bytes and never fails.
void prepareFreshPages(void* block, std::size_t bytes) noexcept;

} // namespace znGeom::detail
