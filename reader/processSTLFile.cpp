/*
 * Runs the reader that matches the format found by openSTLFile().
 */
#include "stlImport.h"

namespace znTranslatorStl {

int stlImport::processSTLFile() {
    // openSTLFile() has already consumed the leading bytes, which the readers need again.
    std::rewind(file);
    return isBinary ? importBinarySTL() : importAsciiSTL();
}

} // namespace znTranslatorStl
