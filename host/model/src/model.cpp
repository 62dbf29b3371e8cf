#include <znModelDefn/model.h>

namespace znModelDefn {

int model_product::addProductShape(const Reference<shape_definition_representation>& shape) {
    shapes.push_back(shape);
    return static_cast<int>(shapes.size()) - 1;
}

model_definition::model_definition(model* owner) : owner(owner) {
    if (!owner)
        return;
    if (owner->definition)
        owner->definition->owner = nullptr;
    // The model's counted reference keeps this definition alive; the caller's handle adds its
    // own when it takes the new object.
    owner->definition = this;
}

model_definition::~model_definition() = default;

model::~model() {
    if (definition)
        definition->owner = nullptr;
}

} // namespace znModelDefn
