/*
 * Defines the destructor of the entity base class out of line.
 */
#include <znModelDefn/entity.h>

namespace znModelDefn {

entity::~entity() = default;

} // namespace znModelDefn
