#pragma once

#include "stlImport.h"

namespace stlio {

// The library's importer, opened up for the tool: the importer keeps what it learnt about the
// file (its form, its counts) in protected fields so that a host can show them.
class ToolImport : public znTranslatorStl::stlImport {
public:
    bool readBinary() const noexcept { return isBinary; }
    // As the reader left them, before any clean-up: the facets whose three corners it stored,
    // and those corners. Both readers store a facet's corners one after another, so the
    // facets are counted from the corners: the ASCII reader counts a "facet" line before its
    // corners, and a binary file may end before its header's count.
    int trianglesRead() const noexcept { return vertexCount / 3; }
    int verticesRead() const noexcept { return vertexCount; }
    // A binary file's facet count as its header gives it, 0 to 2^32 - 1.
    long long headerFacets() const noexcept {
        return static_cast<long long>(static_cast<unsigned>(triangleCount));
    }
};

} // namespace stlio
