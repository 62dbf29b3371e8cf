#include <znGeom/Entity.h>

namespace znGeom {

Entity::~Entity() = default;

} // namespace znGeom
