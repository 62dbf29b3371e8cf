#pragma once

#include <cstddef>
#include <string>

namespace stlio {

// The facets among the first `facets` records of the binary STL file at `path` whose stored
// normal is (0, 0, 0): the importer keeps their corners as read. Read with the library's own
// record layout; 0 when the file cannot be read.
long long countZeroNormals(const std::string& path, long long facets);

// The first `count` bytes of the file (fewer when it is shorter); empty when it cannot be read.
std::string leadingBytes(const std::string& path, std::size_t count);

} // namespace stlio
