/*
 * Builds a shape's coordinate space from its identifier, type and dimension, and gives each
 * context a tolerance table of its own, which the caller fills afterwards.
 */
#include <znModelDefn/context.h>

namespace znModelDefn {

geometric_representation_context::geometric_representation_context(const Reference<identifier>& id,
                                                                   const Reference<text>& type,
                                                                   int dimension)
    : contextIdentifier(id), contextType(type), dimension(dimension),
      toleranceTable(new tolerance_table) {}

geometric_representation_context::~geometric_representation_context() = default;

} // namespace znModelDefn
