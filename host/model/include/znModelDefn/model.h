#pragma once

#include <vector>

#include <znModelDefn/entity.h>
#include <znModelDefn/presentation.h>
#include <znModelDefn/product.h>
#include <znModelDefn/tessellation.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

class model;

// The product shapes of a model; a member of `model`.
class model_product {
public:
    // Keeps the product shape; returns its index.
    int addProductShape(const Reference<shape_definition_representation>& shape);
    int getNumProductShapes() const noexcept { return static_cast<int>(shapes.size()); }
    const Reference<shape_definition_representation>& getProductShape(int i) const {
        return shapes.at(i);
    }

private:
    std::vector<Reference<shape_definition_representation>> shapes;
};

// The definition of a model: its presentations, and the way back to its model. The model keeps
// the definition; the definition points back by a plain pointer, so there is no cycle.
class model_definition : public entity {
public:
    // Attaches itself to `owner`, which keeps it as its definition (replacing an earlier one).
    explicit model_definition(model* owner);
    ~model_definition() override;

    // The model this definition belongs to; null once that model is gone.
    model* getModel() const noexcept { return owner; }
    const char* getClassName() const override { return "model_definition"; }

    model_style_layer styleLayer;

private:
    friend class model;
    model* owner;
};

// The root of a model: its definition, its products and its tessellation settings.
class model : public entity {
public:
    model() = default;
    ~model() override;
    model(const model&) = delete;
    model& operator=(const model&) = delete;

    // Null until a model_definition was constructed on this model.
    const Reference<model_definition>& getDefinition() const noexcept { return definition; }
    model_tessellation_settings& getTessellationSettings() noexcept { return tessellationSettings; }
    const model_tessellation_settings& getTessellationSettings() const noexcept {
        return tessellationSettings;
    }
    const char* getClassName() const override { return "model"; }

    model_product modelProduct;

private:
    friend class model_definition;
    Reference<model_definition> definition;
    model_tessellation_settings tessellationSettings;
};

} // namespace znModelDefn
