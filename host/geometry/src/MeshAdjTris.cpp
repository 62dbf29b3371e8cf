/*
 * Defines the destructor of MeshAdjTris out of line, defaulted, in this one place.
 */
#include <znGeom/MeshAdjTris.h>

namespace znGeom {

MeshAdjTris::~MeshAdjTris() = default;

} // namespace znGeom
