#include "stlBinaryRecords.h"

#include <utility>

#include <znBase/ByteOrder.h>
#include <znBase/Vector.h>

namespace znTranslatorStl {

bool stlBinaryHeader::read(std::FILE* file) {
    if (std::fread(this, fileSize, 1, file) != 1)
        return false;
    numFacets = znOS::swapLittle(static_cast<int>(numFacets));
    return true;
}

namespace {
znLinear::Vector asVector(const float p[3]) {
    return {p[0], p[1], p[2]};
}
} // namespace

bool stlBinaryFacet::read(std::FILE* file) {
    if (std::fread(this, fileSize, 1, file) != 1)
        return false;
    znOS::swapLittle(normal, 3);
    znOS::swapLittle(vertex1, 3);
    znOS::swapLittle(vertex2, 3);
    znOS::swapLittle(vertex3, 3);

    // r is the opposite of the right-hand normal of the corners as stored, so d < 0 means they
    // run counterclockwise about the stored normal. A zero normal, no area or NaN keeps them.
    const znLinear::Vector p2 = asVector(vertex2);
    const znLinear::Vector a = asVector(vertex1) - p2;
    const znLinear::Vector c = asVector(vertex3) - p2;
    const znLinear::Vector r = znLinear::cross(a, c);
    const double d = (normal[1] * r.y + normal[0] * r.x) + normal[2] * r.z;
    if (d < 0) {
        for (int k = 0; k < 3; ++k)
            std::swap(vertex1[k], vertex2[k]);
    }
    return true;
}

} // namespace znTranslatorStl
