// The empty model that every opened import starts from.

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

#include "import_fixtures.h"

namespace {

using stltest::ExposedImport;
using namespace znModelDefn;

TEST(ModelSkeleton, LinksModelDefinitionPresentationAndSets) {
    ExposedImport importer;
    importer.createVelmoModel();

    ASSERT_TRUE(importer.baseModel);
    ASSERT_TRUE(importer.layerSet);
    ASSERT_TRUE(importer.styleSet);
    const Reference<model_definition>& definition = importer.baseModel->getDefinition();
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->getModel(), importer.baseModel.get());

    const auto& presentations = definition->styleLayer.getPresentations();
    ASSERT_EQ(presentations.size(), 1u);
    EXPECT_EQ(presentations[0]->getLayerSet().get(), importer.layerSet.get());
    EXPECT_EQ(presentations[0]->getStyleSet().get(), importer.styleSet.get());

    EXPECT_EQ(importer.baseModel->modelProduct.getNumProductShapes(), 0);
    EXPECT_TRUE(importer.baseModel->getTessellationSettings().getSettings().empty());
}

// The importer keeps only the model and the two sets; the definition lives through the model,
// the presentation through the style layer.
TEST(ModelSkeleton, LeavesNoHandleOfItsOwnBehind) {
    ExposedImport importer;
    importer.createVelmoModel();

    const Reference<model_definition>& definition = importer.baseModel->getDefinition();
    EXPECT_EQ(importer.baseModel->getRefCount(), 1);
    EXPECT_EQ(definition->getRefCount(), 1);
    EXPECT_EQ(definition->styleLayer.getPresentations()[0]->getRefCount(), 1);
    EXPECT_EQ(importer.layerSet->getRefCount(), 2); // importer and presentation
    EXPECT_EQ(importer.styleSet->getRefCount(), 2);
}

TEST(ModelSkeleton, SecondCallReplacesAllThreeAndTheFirstModelLivesOn) {
    ExposedImport importer;
    importer.createVelmoModel();
    Reference<model> first = importer.baseModel;
    layer_set* firstLayers = importer.layerSet.get();
    style_set* firstStyles = importer.styleSet.get();

    importer.createVelmoModel();

    EXPECT_NE(importer.baseModel.get(), first.get());
    EXPECT_NE(importer.layerSet.get(), firstLayers);
    EXPECT_NE(importer.styleSet.get(), firstStyles);

    // The first model is whole, and the test's handle is now its only holder.
    EXPECT_EQ(first->getRefCount(), 1);
    const Reference<model_definition>& definition = first->getDefinition();
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->getModel(), first.get());
    const auto& presentation = definition->styleLayer.getPresentations().at(0);
    EXPECT_EQ(presentation->getLayerSet().get(), firstLayers);
    EXPECT_EQ(presentation->getStyleSet().get(), firstStyles);
    EXPECT_EQ(firstLayers->getRefCount(), 1);
    EXPECT_EQ(firstStyles->getRefCount(), 1);

    // Model, definition, presentation, layer set and style set go with the last handle.
    const long live = zn::ReferenceCount::liveObjects();
    first = nullptr;
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), live - 5);
}

} // namespace
