// The product structure that hangs the shape under the model.

#include <string>

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

#include "import_fixtures.h"
#include "mesh_builder.h"

namespace {

using stltest::ExposedImport;
using namespace znModelDefn;

// One row of input for the product step; path and header must come back unchanged from the origin.
struct ProductCase {
    const char* name;
    const char* path; // UTF-8
    const char* header;
};

class ProductStructure : public ::testing::TestWithParam<ProductCase> {};

TEST_P(ProductStructure, NamesOriginAndProductAndHoldsTheShape) {
    const ProductCase& c = GetParam();
    ExposedImport importer;
    // The model has to exist first, because processProduct hangs the product under baseModel.
    importer.createVelmoModel();
    importer.filename = stltest::filenameOf(c.path);
    // Derived from the filename, so the filename has to be set before it.
    importer.productName = new label(importer.filename.baseTrunk());
    importer.header = c.header;
    // The step needs a mesh to build a shape from; without one it builds no product, as the last
    // test shows.
    importer.mesh = stltest::soupMesh(stltest::tetrahedronFacets());

    Reference<shape_representation> result = importer.processProduct();

    ASSERT_TRUE(result);
    const model_product& products = importer.baseModel->modelProduct;
    ASSERT_EQ(products.getNumProductShapes(), 1);
    const Reference<shape_definition_representation>& productShape = products.getProductShape(0);
    // The returned handle and the one in the model refer to the same shape, not to two equal ones.
    EXPECT_EQ(productShape->getShape().get(), result.get());

    const Reference<product_definition>& definition = productShape->getDefinition();
    ASSERT_TRUE(definition);
    EXPECT_STREQ(definition->getName()->asUTF8(), "stlProduct");
    // The definition gives its origin as a base type, so the cast both checks the kind and gives
    // access to the file fields.
    auto* origin = dynamic_cast<product_origin_file*>(definition->getOrigin().get());
    ASSERT_NE(origin, nullptr);
    EXPECT_STREQ(origin->getFile()->asUTF8(), c.path) << "the whole name, not the base name";
    EXPECT_STREQ(origin->getTranslator()->c_str(), "Corvane Travlink STL import translator");
    EXPECT_EQ(std::string(origin->getDescription()->c_str()), c.header);
}

// The empty header must come back as an empty text, since the test builds a string from its
// pointer. The non-ASCII path is split before "der" because "d" and "e" are hex digits and would
// be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Table, ProductStructure,
    ::testing::Values(ProductCase{"Plain", "/data/parts/bracket.stl", "solid bracket"},
                      ProductCase{"EmptyHeader", "bracket.stl", ""},
                      ProductCase{"NonAsciiPath",
                                  "/data/Zahnr\xc3\xa4"
                                  "der/Geh\xc3\xa4use.stl",
                                  "binary title"}),
    [](const ::testing::TestParamInfo<ProductCase>& info) { return info.param.name; });

// Once the step's handles and the caller's are gone, the model alone keeps the product.
TEST(ProductStructureOwnership, TheModelKeepsTheProductAfterTheHandlesAreDropped) {
    ExposedImport importer;
    importer.createVelmoModel();
    importer.filename = stltest::filenameOf("bracket.stl");
    importer.productName = new label("bracket");
    importer.mesh = stltest::soupMesh(stltest::tetrahedronFacets());

    Reference<shape_representation> result = importer.processProduct();
    ASSERT_TRUE(result);
    // Keeps the address without a count, so that the shape can be recognised after the caller's
    // handle is cleared. Reading through it later is valid only because the model still holds the
    // shape.
    shape_representation* shape = result.get();
    result = nullptr;

    // Bound by reference: a copied handle would add a count and the next check would find 2. The
    // definition below is bound the same way.
    const Reference<shape_definition_representation>& productShape =
        importer.baseModel->modelProduct.getProductShape(0);
    EXPECT_EQ(productShape->getRefCount(), 1);
    EXPECT_EQ(productShape->getShape().get(), shape);
    EXPECT_EQ(shape->getRefCount(), 1);
    const Reference<product_definition>& definition = productShape->getDefinition();
    EXPECT_EQ(definition->getRefCount(), 1);
    EXPECT_EQ(definition->getName()->getRefCount(), 1);
    auto* origin = dynamic_cast<product_origin_file*>(definition->getOrigin().get());
    ASSERT_NE(origin, nullptr);
    // The origin and its three texts were made inside the step, so a count above 1 would mean that
    // a handle outside the model's tree had survived.
    EXPECT_EQ(origin->getRefCount(), 1);
    EXPECT_EQ(origin->getFile()->getRefCount(), 1);
    EXPECT_EQ(origin->getTranslator()->getRefCount(), 1);
    EXPECT_EQ(origin->getDescription()->getRefCount(), 1);
}

// No mesh is set on the importer, so no shape can be built and the step returns an empty handle.
TEST(ProductStructureOwnership, NoShapeBuildsNoProduct) {
    ExposedImport importer;
    importer.createVelmoModel();
    importer.filename = stltest::filenameOf("bracket.stl");
    importer.productName = new label("bracket");
    // Taken after the setup, so the model and the name are part of the baseline and only what
    // processProduct itself creates is measured.
    const long live = zn::ReferenceCount::liveObjects();

    Reference<shape_representation> result = importer.processProduct();

    EXPECT_FALSE(result);
    EXPECT_EQ(importer.baseModel->modelProduct.getNumProductShapes(), 0);
    // The importer and result are still in scope here, so the step must have freed whatever it
    // made before it returned.
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), live);
}

} // namespace
