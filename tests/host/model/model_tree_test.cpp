// A complete model built the way an STL import builds it, walked from the model down to the
// mesh, then released: the model's last holder must free the whole tree (no reference cycle).

#include <string>

#include <gtest/gtest.h>

#include "model_walk.h"
#include "print_istring.h"

#include <znBase/CString.h>
#include <znBase/Filename.h>
#include <znModelDefn/all.h>

namespace {

using namespace znModelDefn;
using zn::ReferenceCount;
using znString::IString;

constexpr const char* translatorName = "STL import translator";
// Kept in single precision: makeContext widens it to double, so the table holds
// 9.999999747378752e-06, the exact number the walk test compares with.
constexpr float fitTolerance = 1.0e-5f;

// One triangle, (0,0,0) (1,0,0) (0,1,0).
Reference<znGeom::CompactMesh> oneTriangle() {
    // Three vertices take nine floats, laid out x, y, z for one vertex after another, so element 3
    // is the x of the second vertex, which the walk test expects to be 1.
    Reference<znGeom::CompactMesh> mesh =
        new znGeom::CompactMesh(3, nullptr, nullptr, nullptr, nullptr);
    // The triangle array has to be sized before the index loop writes through the raw pointer; one
    // triangle takes three indices.
    mesh->resizeTriangleArray(1);
    const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        mesh->getVerticesRaw()[i] = xyz[i];
    for (int i = 0; i < 3; ++i)
        mesh->getTrianglesRaw()[i] = i;
    return mesh;
}

// The identifier gets the UTF-8 bytes of the name, so the context holds no count on the label
// itself.
Reference<representation_context> makeContext(const label& productName) {
    Reference<text> type = new text("TOP_LEVEL_ASSEMBLY_PART");
    Reference<identifier> id = new identifier(productName.asUTF8());
    Reference<geometric_representation_context> context =
        new geometric_representation_context(id, type, 3);
    // A new context already has its tolerance table, so the unit and the tolerance are written
    // into that one.
    Reference<tolerance_table> table = context->getToleranceTable();
    // Prefix 11 is the value the walk test reads back as SI_MILLI.
    Reference<length_unit> unit = new length_si_unit(si_prefix(11));
    table->setLengthUnit(unit);
    table->setFitTolerance(static_cast<double>(fitTolerance));
    return context;
}

// Needs a model that already has its definition, because the tessellation settings are reached
// through it. The one productName object is handed to both the shape and the mesh item, which is
// why the walk test can compare the two names by pointer.
Reference<shape_representation> makeShape(const Reference<model>& baseModel,
                                          const Reference<label>& productName,
                                          const Reference<znGeom::CompactMesh>& mesh) {
    Reference<representation_context> context = makeContext(*productName);
    Reference<geometric_shape_representation> shape =
        new geometric_shape_representation(productName, context);
    Reference<geometric_set> set = new geometric_set;

    // The mesh is passed as a plain pointer, yet the wrapper takes its own count on it: the mesh
    // is still read after the local handle in importedModel has gone.
    Reference<velmo_mesh> wrapper = new velmo_mesh(mesh.get());
    Reference<mesh_data> data = new mesh_data;
    data->appendMesh(wrapper);
    // A copy of the name, so that appending to it leaves the product name alone: "bracket" gives
    // the settings label "bracket_0".
    IString settingsText(productName->asString());
    settingsText.append(L"_0");
    Reference<label> settingsLabel = new label(settingsText);
    // The path runs from the model to its definition and back up to the same model, so it also
    // exercises the back pointer. The settings are made by the model's own collection and then
    // shared with the mesh detail.
    Reference<tessellation_settings> settings =
        baseModel->getDefinition()
            ->getModel()
            ->getTessellationSettings()
            .createTessellationSettings(settingsLabel.get());
    settings->setTessellationType(tessellation_type(2));
    Reference<mesh_detail> detail = new mesh_detail(data, settings);
    Reference<geometric_mesh> meshItem = new geometric_mesh(detail);
    set->addMeshItem(meshItem);
    Reference<representation_item> item = meshItem;
    item->setName(productName);

    // EXPECT and not ASSERT, since gtest's fatal assertions return without a value and cannot
    // stand in a function that returns one.
    EXPECT_EQ(set->getNumItems(), 1);
    shape->addItem(set.get());
    // append_ puts the underscore in itself: "bracket" and "geom_set" give "bracket_geom_set". The
    // set is already in the shape by now, but it is the same object, so the name shows up there
    // too.
    Reference<label> setName =
        new label(shared_istring::append_(productName->asString(), "geom_set"));
    set->setName(setName);
    return shape;
}

// Everything a caller gets from one import of `path`: the importer's own handles are gone.
Reference<model> importedModel(const char* path, const char* header) {
    Reference<model> baseModel = new model;
    {
        // Constructing the definition with the model's pointer is enough to attach it, as
        // makeShape later finds it through getDefinition. The block then drops the local handles,
        // so the definition, presentation, layers and styles live on only through their parents.
        Reference<model_definition> definition = new model_definition(baseModel.get());
        Reference<model_presentation> presentation = new model_presentation;
        definition->styleLayer.addPresentation(presentation);
        Reference<layer_set> layers = new layer_set;
        presentation->setLayerSet(layers);
        Reference<style_set> styles = new style_set;
        presentation->setStyleSet(styles);
    }
    const znOS::Filename filename{IString(path)};
    // Trailing spaces go before the text becomes an identifier: "solid Br\303\274cke   " is stored
    // without its last three spaces.
    znString::CString headerText(header);
    headerText.rstripSpaces();
    // The base name without folder and extension, "bracket" for "bracket.stl"; the origin's file
    // label below keeps the whole path instead.
    Reference<label> productName = new label(filename.baseTrunk());
    Reference<znGeom::CompactMesh> mesh = oneTriangle();

    Reference<shape_representation> shape = makeShape(baseModel, productName, mesh);
    Reference<label> fileLabel = new label(filename.text);
    Reference<identifier> translator = new identifier(translatorName);
    Reference<identifier> headerId = new identifier(headerText);
    Reference<product_origin_file> origin =
        new product_origin_file(fileLabel, translator, headerId);
    Reference<label> productLabel = new label("stlProduct");
    Reference<product_definition> product = new product_definition(origin, productLabel);
    Reference<shape_definition_representation> productShape =
        new shape_definition_representation(product, shape);
    // The link that ties the product to the model. Without it the product, shape and mesh would be
    // freed when the local handles go at the return.
    baseModel->modelProduct.addProductShape(productShape);
    return baseModel;
}

TEST(ModelTree, WalksFromTheModelToTheMeshAndFreesItWhole) {
    // The counter covers the whole process, so the test compares it with this starting value and
    // not with zero.
    const long before = ReferenceCount::liveObjects();
    Reference<model> root = importedModel("parts/Br\303\274cke.stl", "solid Br\303\274cke   ");
    EXPECT_GT(ReferenceCount::liveObjects(), before + 20);

    // The walk is still in scope when the count is compared at the end, so it must hold no counted
    // handles. Its pointers into the tree are valid only until root is released.
    stltest::ModelWalk walk;
    ASSERT_NO_FATAL_FAILURE(stltest::walkModel(root, walk));
    EXPECT_EQ(walk.productLabel, "stlProduct");
    EXPECT_EQ(walk.originFile, "parts/Br\303\274cke.stl");
    EXPECT_EQ(walk.translator, translatorName);
    EXPECT_EQ(walk.description, "solid Br\303\274cke");
    EXPECT_EQ(walk.shapeName->asString(), L"Br\u00FC"
                                          L"cke");
    EXPECT_EQ(walk.meshItemName, walk.shapeName) << "the very label object, not a copy";
    EXPECT_EQ(walk.contextIdentifier, "Br\303\274cke");
    EXPECT_EQ(walk.contextType, "TOP_LEVEL_ASSEMBLY_PART");
    EXPECT_EQ(walk.dimension, 3);
    EXPECT_EQ(walk.unitPrefix, SI_MILLI);
    EXPECT_EQ(walk.fitTolerance, 9.999999747378752e-06);
    EXPECT_EQ(walk.setName, "Br\303\274cke_geom_set");
    EXPECT_EQ(walk.settingsLabel, "Br\303\274cke_0");
    EXPECT_EQ(walk.tessellationType, TESSELLATION_IMPORTED);
    // Both counts are fatal checks because the next lines index the raw arrays.
    ASSERT_EQ(walk.mesh->getNumVertices(), 3);
    ASSERT_EQ(walk.mesh->getNumTriangles(), 1);
    EXPECT_EQ(walk.mesh->getVerticesRaw()[3], 1.0f);
    EXPECT_EQ(walk.mesh->getTrianglesRaw()[2], 2);

    root = nullptr;
    EXPECT_EQ(ReferenceCount::liveObjects(), before);
}

// A caller may keep a part of the tree beyond the model; it stays whole and goes with its last
// holder.
TEST(ModelTree, PartsHeldByACallerOutliveTheModel) {
    const long before = ReferenceCount::liveObjects();
    Reference<model> root = importedModel("bracket.stl", "");
    // Two separate parts are kept, one from the product branch and one that points back at the
    // model, so both directions are covered once root is released.
    Reference<shape_representation> shape = root->modelProduct.getProductShape(0)->getShape();
    Reference<model_definition> definition = root->getDefinition();
    root = nullptr;

    // The definition does not keep its model alive; its back pointer reads null once the model has
    // gone.
    EXPECT_EQ(definition->getModel(), nullptr);
    // A plain pointer that adds no count, so clearing shape below is enough to free the object.
    auto* concrete = stltest::as<geometric_shape_representation>(shape);
    ASSERT_NE(concrete, nullptr);
    EXPECT_STREQ(concrete->getName()->asUTF8(), "bracket");
    EXPECT_EQ(stltest::as<geometric_set>(concrete->getItem(0))->getNumItems(), 1);

    shape = nullptr;
    definition = nullptr;
    EXPECT_EQ(ReferenceCount::liveObjects(), before);
}

} // namespace
