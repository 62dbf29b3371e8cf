#include <algorithm>
#include <climits>

#include <znBase/Progress.h>

#include "scopeExit.h"
#include "stlImport.h"

namespace znTranslatorStl {

int stlImport::processSTLFile() {
    std::rewind(file);
    // The reading reports the bytes it has read, over both passes of an ASCII file.
    znUtil::Progress progress;
    const std::uint64_t passes = isBinary ? 1 : 2;
    const std::uint64_t total = std::min<std::uint64_t>(facts.size, LLONG_MAX / 2) * passes;
    progress.begin("read STL file", static_cast<long long>(total));
    reading = &progress;
    ScopeExit forget([this] { reading = nullptr; });

    const int result = isBinary ? importBinarySTL() : importAsciiSTL();

    facts.cornersStored = vertexCount;
    facts.facetsStored = vertexCount / 3;
    if (result != STL_ERR_NONE && facts.failure == stlFailure::none)
        facts.failure = stlFailure::readError;
    progress.end();
    return result;
}

} // namespace znTranslatorStl
