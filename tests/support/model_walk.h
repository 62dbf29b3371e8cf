#pragma once

// The walk down a finished model, from the model to its CompactMesh, as a host walks it: every
// node must be there and of the class an import makes it; what the walk finds is kept for the
// test to compare with fixed values.

#include <string>

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

namespace stltest {

using znModelDefn::Reference;

// What the walk down a finished model finds.
struct ModelWalk {
    std::string originFile, translator, description, productLabel;
    std::string contextIdentifier, contextType, setName, settingsLabel;
    const znModelDefn::label* shapeName = nullptr;
    const znModelDefn::label* meshItemName = nullptr;
    int dimension = 0, unitPrefix = 0, tessellationType = 0;
    double fitTolerance = 0;
    const znGeom::CompactMesh* mesh = nullptr;
};

// The node behind `handle` as the class it must be, or null.
template <class T, class U>
inline T* as(const Reference<U>& handle) {
    return dynamic_cast<T*>(handle.get());
}

// Walks model -> product -> shape -> set -> mesh item -> detail -> data -> mesh, checking that
// every node is there and of its class, and that the skeleton and the settings hang together.
inline void walkModel(const Reference<znModelDefn::model>& root, ModelWalk& out) {
    using namespace znModelDefn;
    ASSERT_TRUE(root);
    const Reference<model_definition>& definition = root->getDefinition();
    ASSERT_TRUE(definition);
    ASSERT_EQ(definition->getModel(), root.get());
    ASSERT_EQ(definition->styleLayer.getPresentations().size(), 1u);
    const auto& presentation = definition->styleLayer.getPresentations()[0];
    ASSERT_TRUE(presentation->getLayerSet());
    ASSERT_TRUE(presentation->getStyleSet());

    ASSERT_EQ(root->modelProduct.getNumProductShapes(), 1);
    const auto& productShape = root->modelProduct.getProductShape(0);
    const auto& product = productShape->getDefinition();
    ASSERT_TRUE(product);
    out.productLabel = product->getName()->asUTF8();
    auto* origin = as<product_origin_file>(product->getOrigin());
    ASSERT_NE(origin, nullptr);
    out.originFile = origin->getFile()->asUTF8();
    out.translator = origin->getTranslator()->c_str();
    out.description = origin->getDescription()->c_str();

    auto* shape = as<geometric_shape_representation>(productShape->getShape());
    ASSERT_NE(shape, nullptr);
    out.shapeName = shape->getName().get();
    auto* context = as<geometric_representation_context>(shape->getContext());
    ASSERT_NE(context, nullptr);
    out.contextIdentifier = context->getIdentifier()->c_str();
    out.contextType = context->getType()->asUTF8();
    out.dimension = context->getDimension();
    auto* unit = as<length_si_unit>(context->getToleranceTable()->getLengthUnit());
    ASSERT_NE(unit, nullptr);
    out.unitPrefix = unit->getPrefix();
    out.fitTolerance = context->getToleranceTable()->getFitTolerance();

    ASSERT_EQ(shape->getNumItems(), 1);
    auto* set = as<geometric_set>(shape->getItem(0));
    ASSERT_NE(set, nullptr);
    out.setName = set->getName()->asUTF8();
    ASSERT_EQ(set->getNumItems(), 1);
    auto* item = as<geometric_mesh>(set->getItem(0));
    ASSERT_NE(item, nullptr);
    out.meshItemName = item->getName().get();

    const auto& detail = item->getDetail();
    const auto& settings = detail->getTessellationSettings();
    ASSERT_TRUE(settings);
    out.settingsLabel = settings->getLabel()->asUTF8();
    out.tessellationType = settings->getTessellationType();
    ASSERT_EQ(root->getTessellationSettings().getSettings().size(), 1u);
    ASSERT_EQ(root->getTessellationSettings().getSettings()[0].get(), settings.get());

    ASSERT_EQ(detail->getMeshData()->getNumMeshes(), 1);
    out.mesh = detail->getMeshData()->getMesh(0)->getMesh().get();
    ASSERT_NE(out.mesh, nullptr);
}

} // namespace stltest
