#pragma once

#include <string>

#include "stlImport.h"

namespace stlio {

// The library's importer, opened up for the tool: the importer keeps what it learnt about the
// file (its form, its counts) in protected fields so that a host can show them.
class ToolImport : public znTranslatorStl::stlImport {
public:
    bool readBinary() const noexcept { return isBinary; }
    // As the reader left them: the facets and vertices read, before any clean-up.
    int trianglesRead() const noexcept { return triangleCount; }
    int verticesRead() const noexcept { return vertexCount; }

    // The translator's message for an error code ("STL file does not exist." for 3); empty for
    // codes without one.
    std::string messageOf(int code);
};

} // namespace stlio
