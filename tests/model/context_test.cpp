// The representation context of the imported shape.

#include <string>

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

#include "import_fixtures.h"

namespace {

using stltest::ExposedImport;
using namespace znModelDefn;

// The context as built for `name`, with the importer's tolerance.
Reference<geometric_representation_context> contextFor(ExposedImport& importer,
                                                       Reference<label> name) {
    // The name must be set before the context is created, since the identifier is made from it.
    importer.productName = name;
    Reference<representation_context> built = importer.createRepresentationContext();
    // A context of another type would make the cast null and the returned handle empty, which the
    // tests catch with ASSERT_TRUE. The local handle keeps the object alive until the returned one
    // has taken its own count.
    return Reference<geometric_representation_context>(
        dynamic_cast<geometric_representation_context*>(built.get()));
}

// One row of the name table: the wide product name goes in, and the expected identifier is given
// as raw UTF-8 bytes.
struct NameCase {
    const char* name;
    const wchar_t* productName;
    std::string identifierBytes;
};

class ContextIdentifier : public ::testing::TestWithParam<NameCase> {};

TEST_P(ContextIdentifier, IsTheUtf8ProductName) {
    ExposedImport importer;
    Reference<geometric_representation_context> context =
        contextFor(importer, new label(znString::IString(GetParam().productName)));
    ASSERT_TRUE(context);
    EXPECT_EQ(std::string(context->getIdentifier()->c_str()), GetParam().identifierBytes);
}

// In the second row two characters take two bytes each and the last takes three, so the 6 wide
// characters become 10 bytes. The literal is split before the "e" because a hex escape would
// otherwise swallow that letter as another digit.
INSTANTIATE_TEST_SUITE_P(Table, ContextIdentifier,
                         ::testing::Values(NameCase{"Ascii", L"bracket", "bracket"},
                                           NameCase{"NonAscii", L"Gr\u00fc\u00dfe\u20ac",
                                                    "Gr\xc3\xbc\xc3\x9f"
                                                    "e\xe2\x82\xac"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             // The row's name becomes part of the test name, so it has to be
                             // unique and made of letters and digits.
                             return info.param.name;
                         });

TEST(RepresentationContext, CarriesTypeDimensionUnitAndFitTolerance) {
    ExposedImport importer;
    Reference<geometric_representation_context> context =
        contextFor(importer, new label("bracket"));
    ASSERT_TRUE(context);

    EXPECT_STREQ(context->getType()->asUTF8(), "TOP_LEVEL_ASSEMBLY_PART");
    EXPECT_EQ(context->getDimension(), 3);
    // The table belongs to the context, and this plain pointer is good only while the context
    // handle is held.
    tolerance_table* table = context->getToleranceTable();
    ASSERT_NE(table, nullptr);
    // The table hands out its unit as the general length unit; the prefix is read from the SI
    // type, so the cast also checks which kind was built.
    auto* unit = dynamic_cast<length_si_unit*>(table->getLengthUnit().get());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(static_cast<int>(unit->getPrefix()), 11);
    // 1.0e-5 in single precision, widened: not the double nearest to 1.0e-5.
    EXPECT_EQ(table->getFitTolerance(), 9.999999747378752e-06);
}

TEST(RepresentationContext, FitToleranceIsTheSetToleranceWidened) {
    // 0.25, 0 and -3.5 are exact in binary, so they show that the value passes through unchanged,
    // even when zero or negative. 1e-2f is not exact: it would expose a tolerance taken from a
    // double constant or rounded on the way.
    for (float tolerance : {0.25f, 1e-2f, 0.0f, -3.5f}) {
        ExposedImport importer;
        // Set before the context is built, because the tolerance is copied into the table at that
        // point.
        importer.setTolerance(tolerance);
        Reference<geometric_representation_context> context =
            contextFor(importer, new label("bracket"));
        ASSERT_TRUE(context);
        EXPECT_EQ(context->getToleranceTable()->getFitTolerance(), static_cast<double>(tolerance));
    }
}

// The caller's handle is the only one left; each part is held once, by its keeper.
TEST(RepresentationContext, EachCallGivesANewContextHeldOnlyByTheCaller) {
    ExposedImport importer;
    importer.productName = new label("bracket");
    Reference<representation_context> first = importer.createRepresentationContext();
    // The first context is still held here, so the second cannot be given the same address after a
    // release, and comparing the pointers is meaningful.
    Reference<representation_context> second = importer.createRepresentationContext();

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    // A plain pointer on purpose: a second counted handle would raise the count checked next to 2.
    auto* context = dynamic_cast<geometric_representation_context*>(first.get());
    ASSERT_NE(context, nullptr);
    // A count of 1 also shows that the importer kept no handle to the context it returned.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(context->getIdentifier()->getRefCount(), 1);
    EXPECT_EQ(context->getType()->getRefCount(), 1);
    EXPECT_EQ(context->getToleranceTable()->getRefCount(), 1);
    EXPECT_EQ(context->getToleranceTable()->getLengthUnit()->getRefCount(), 1);
    EXPECT_EQ(importer.productName->getRefCount(), 1) << "the name's text is copied, not held";
}

} // namespace
