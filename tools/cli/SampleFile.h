#pragma once

#include <string>

namespace stlio {

// The path of the sample part that ships with stlio ("bracket.stl"): first an installed copy in
// the share folder beside the program's own prefix, then the copy in the source tree the
// program was built from. Empty when neither exists.
std::string findSampleFile();

} // namespace stlio
