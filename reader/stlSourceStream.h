#pragma once

#include <cstdint>
#include <cstdio>

namespace znTranslatorStl {

// A stdio stream over the bytes [offset, offset + length) of an open descriptor, for the readers:
// it reads with positioned reads, so neither the descriptor's offset nor another reader of the
// same descriptor is disturbed, and it ends where the range ends (a length of UINT64_MAX: where
// the file ends). Closing the stream closes the descriptor only when `ownsDescriptor`. Null when
// the stream cannot be made; the descriptor is then left as it was.
std::FILE* openSourceStream(int descriptor, std::uint64_t offset, std::uint64_t length,
                            bool ownsDescriptor);

} // namespace znTranslatorStl
