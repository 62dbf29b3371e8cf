/*
 * Collects the items of a shape: meshes go into a geometric set, and a representation holds its
 * items beside a name and a context.
 */
#include <znModelDefn/mesh.h>
#include <znModelDefn/representation.h>

namespace znModelDefn {

void geometric_set::addMeshItem(const Reference<geometric_mesh>& item) {
    if (item)
        items.emplace_back(item);
}

geometric_shape_representation::geometric_shape_representation(
    const Reference<label>& name, const Reference<representation_context>& context)
    : shapeName(name), context(context) {}

geometric_shape_representation::~geometric_shape_representation() = default;

void geometric_shape_representation::addItem(geometric_representation_item* item) {
    // A null item is skipped silently, so callers get no sign that nothing was added.
    if (item)
        items.emplace_back(item);
}

} // namespace znModelDefn
