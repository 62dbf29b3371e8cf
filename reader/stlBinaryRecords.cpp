/*
 * Fills the header straight from the stream, then converts the facet count in place, leaving the
 * title as read.
 */
#include "stlBinaryRecords.h"

#include <znBase/ByteOrder.h>

namespace znTranslatorStl {

bool stlBinaryHeader::read(std::FILE* file) {
    if (std::fread(this, fileSize, 1, file) != 1)
        return false;
    numFacets = znOS::swapLittle(static_cast<int>(numFacets));
    return true;
}

} // namespace znTranslatorStl
