// The shape representation tree around the cleaned mesh.

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

#include "import_fixtures.h"
#include "mesh_builder.h"

namespace {

using stltest::ExposedImport;
using namespace znModelDefn;

// An importer at the point where the shape is built: skeleton, product name, mesh.
class ShapeRepresentation : public ::testing::Test {
protected:
    // The skeleton has to exist before the shape step runs, because that step adds its
    // tessellation settings to the base model.
    void SetUp() override {
        importer.createVelmoModel();
        importer.productName = new label("bracket");
        // A tetrahedron has 4 corners and 4 faces: facets that each bring their own 3 corners come
        // to 12 vertices, and merging equal ones leaves the 4 checked below.
        importer.mesh = stltest::soupMesh(stltest::tetrahedronFacets());
    }

    ExposedImport importer;
};

TEST_F(ShapeRepresentation, WrapsTheCleanedMeshUnderNamedNodes) {
    // Plain pointers, taken before the call, let the checks below tell the same object from an
    // equal copy.
    label* name = importer.productName.get();
    znGeom::CompactMesh* mesh = importer.mesh.get();

    Reference<shape_representation> result = importer.processShapeRepresentation();

    auto* shape = dynamic_cast<geometric_shape_representation*>(result.get());
    ASSERT_NE(shape, nullptr);
    // Compares addresses, not text: the shape must share the importer's label, as the mesh item
    // does further down.
    EXPECT_EQ(shape->getName().get(), name);
    auto* context = dynamic_cast<geometric_representation_context*>(shape->getContext().get());
    ASSERT_NE(context, nullptr);
    EXPECT_STREQ(context->getIdentifier()->c_str(), "bracket");

    ASSERT_EQ(shape->getNumItems(), 1);
    auto* set = dynamic_cast<geometric_set*>(shape->getItem(0).get());
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(set->getName());
    // This name is the product name plus a suffix, so it needs a label of its own.
    EXPECT_STREQ(set->getName()->asUTF8(), "bracket_geom_set");

    ASSERT_EQ(set->getNumItems(), 1);
    auto* item = dynamic_cast<geometric_mesh*>(set->getItem(0).get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getName().get(), name);

    const Reference<mesh_detail>& detail = item->getDetail();
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->getMeshData()->getNumMeshes(), 1);
    EXPECT_EQ(detail->getMeshData()->getMesh(0)->getMesh().get(), mesh) << "the mesh is not copied";
    EXPECT_EQ(importer.mesh.get(), mesh);
    EXPECT_EQ(mesh->getNumVertices(), 4) << "cleaned before it was wrapped";
    EXPECT_EQ(mesh->getNumTriangles(), 4);

    const Reference<tessellation_settings>& settings = detail->getTessellationSettings();
    ASSERT_TRUE(settings);
    EXPECT_STREQ(settings->getLabel()->asUTF8(), "bracket_0");
    EXPECT_EQ(static_cast<int>(settings->getTessellationType()), 2);
    // The model must list the very object the detail holds; a copy with the same label would fail
    // here.
    const auto& kept = importer.baseModel->getTessellationSettings().getSettings();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].get(), settings.get());

    // Shape and mesh item share this label, so appending "_geom_set" or "_0" to it in place would
    // rename both.
    EXPECT_TRUE(name->asString() == L"bracket") << "the product name keeps its text";
}

// Every node is held once, by its keeper: the step released each handle of its own.
TEST_F(ShapeRepresentation, LeavesEachNodeHeldOnlyByItsKeeper) {
    // This handle is the shape's one counted holder and keeps the whole tree alive; the plain
    // pointers below add nothing to the counts.
    Reference<shape_representation> result = importer.processShapeRepresentation();
    auto* shape = dynamic_cast<geometric_shape_representation*>(result.get());
    ASSERT_NE(shape, nullptr);
    auto* set = dynamic_cast<geometric_set*>(shape->getItem(0).get());
    ASSERT_NE(set, nullptr);
    auto* item = dynamic_cast<geometric_mesh*>(set->getItem(0).get());
    ASSERT_NE(item, nullptr);
    // Bound by reference because a copied handle would raise the detail's count to 2.
    const Reference<mesh_detail>& detail = item->getDetail();

    EXPECT_EQ(shape->getRefCount(), 1);
    EXPECT_EQ(shape->getContext()->getRefCount(), 1);
    EXPECT_EQ(set->getRefCount(), 1);
    EXPECT_EQ(set->getName()->getRefCount(), 1);
    EXPECT_EQ(item->getRefCount(), 1);
    EXPECT_EQ(detail->getRefCount(), 1);
    EXPECT_EQ(detail->getMeshData()->getRefCount(), 1);
    EXPECT_EQ(detail->getMeshData()->getMesh(0)->getRefCount(), 1);
    EXPECT_EQ(detail->getTessellationSettings()->getRefCount(), 2); // model and detail
    EXPECT_EQ(detail->getTessellationSettings()->getLabel()->getRefCount(), 1);
    EXPECT_EQ(importer.productName->getRefCount(), 3); // importer, shape, mesh item
    EXPECT_EQ(importer.mesh->getRefCount(), 2);        // importer, wrapper
}

TEST_F(ShapeRepresentation, NoMeshGivesNullAndLeavesNothingBehind) {
    // Dropped before the live count is taken, since freeing the mesh afterwards would lower the
    // total and could hide a leaked node.
    importer.mesh = nullptr;
    const long live = zn::ReferenceCount::liveObjects();

    Reference<shape_representation> result = importer.processShapeRepresentation();

    EXPECT_FALSE(result);
    EXPECT_TRUE(importer.baseModel->getTessellationSettings().getSettings().empty());
    // With a null result nothing may hold a new node, so one built and then abandoned would show
    // up as a higher total.
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), live);
    EXPECT_EQ(importer.productName->getRefCount(), 1);
}

TEST_F(ShapeRepresentation, EmptyMeshIsStillWrapped) {
    // A mesh without vertices or triangles is still an object; only a null handle makes the step
    // return null.
    importer.mesh = stltest::makeMesh({}, {});

    Reference<shape_representation> result = importer.processShapeRepresentation();

    auto* shape = dynamic_cast<geometric_shape_representation*>(result.get());
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->getNumItems(), 1);
    auto* set = dynamic_cast<geometric_set*>(shape->getItem(0).get());
    ASSERT_NE(set, nullptr);
    // The set still gets its mesh item, and the model its settings, just as with a filled mesh.
    EXPECT_EQ(set->getNumItems(), 1);
    EXPECT_EQ(importer.baseModel->getTessellationSettings().getSettings().size(), 1u);
}

} // namespace
