// The import driver: the option lines, the tolerance, what an import hands back, repeated
// imports on one importer and an exception from the host on the way.

#include <stdexcept>

#include <gtest/gtest.h>
#include <znBase/Progress.h>

#include "descriptor_count.h"
#include "expected_messages.h"
#include "import_fixtures.h"

namespace stltest {
namespace {

using znTranslatorStl::importSTLFile;

// Runs the importer on small files in a temporary directory and checks its log lines, the model it
// returns, its error code and the fields it leaves behind. The option cases build an option group,
// an importer and a log capture in that order, because the importer picks up its options at
// construction. Later tests reuse one importer for several files to show what carries over: the
// last model and a failed opening's code do, the facet counts do not. The last test throws from
// the progress handler during an import and checks that the file is closed.
int productShapes(const zn::Reference<znModelDefn::model>& model) {
    return model->modelProduct.getNumProductShapes();
}

struct OptionCase {
    const char* name;
    // Without a value no "stl" group is installed, and the importer works from its defaults.
    std::optional<znModelDefn::velmo_options> record;
    // Applied before the record is queried, so a fetched record value replaces it: 0.25 set, 0.5
    // fetched, 0.5 kept.
    std::optional<float> setTolerance;
    bool queryRecordTolerance;
    std::vector<std::string> lines;
    float toleranceAfter;
};

// GoogleTest prints a failing case through this operator; without it the parameter would show as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const OptionCase& c) {
    return out << c.name;
}

const OptionCase optionCases[] = {
    {"NoGroup", std::nullopt, std::nullopt, false, {mergeLine("0.000010"), duplicatesLine}, 1e-5f},
    {"NoGroupQueryKeepsField",
     std::nullopt,
     std::nullopt,
     true,
     {mergeLine("0.000010"), duplicatesLine},
     1e-5f},
    {"MergeOff",
     znModelDefn::velmo_options{false, 1e-5f, true},
     std::nullopt,
     false,
     {duplicatesLine},
     1e-5f},
    {"DuplicatesOff",
     znModelDefn::velmo_options{true, 1e-5f, false},
     std::nullopt,
     false,
     {mergeLine("0.000010")},
     1e-5f},
    {"BothOff", znModelDefn::velmo_options{false, 1e-5f, false}, std::nullopt, false, {}, 1e-5f},
    // The line shows the field, not the record, until the record's value is fetched.
    {"RecordToleranceNotFetched",
     znModelDefn::velmo_options{true, 0.5f, true},
     std::nullopt,
     false,
     {mergeLine("0.000010"), duplicatesLine},
     1e-5f},
    {"RecordToleranceFetched",
     znModelDefn::velmo_options{true, 0.5f, true},
     std::nullopt,
     true,
     {mergeLine("0.500000"), duplicatesLine},
     0.5f},
    {"SetToleranceNoGroup",
     std::nullopt,
     0.25f,
     false,
     {mergeLine("0.250000"), duplicatesLine},
     0.25f},
    {"SetToleranceThenFetchRecord",
     znModelDefn::velmo_options{true, 0.5f, true},
     0.25f,
     true,
     {mergeLine("0.500000"), duplicatesLine},
     0.5f},
};

class OptionLines : public testing::TestWithParam<OptionCase> {};

// A missing file: the option lines are written before the opening, and nothing else is.
TEST_P(OptionLines, WrittenBeforeTheOpening) {
    const OptionCase& c = GetParam();
    std::optional<StlOptions> group;
    // The group is declared before the importer, so it is installed first and destroyed after it;
    // the importer points at its record.
    if (c.record)
        group.emplace(*c.record);
    ExposedImport importer;
    if (c.setTolerance)
        importer.setTolerance(*c.setTolerance);
    // The query is more than a read: it stores the record's tolerance in the importer's field,
    // which the merge line then prints. With a record of 0.5 the field goes from 1e-5 to 0.5; with
    // no group it stays at 1e-5.
    if (c.queryRecordTolerance) {
        EXPECT_EQ(importer.mergeVerticesTolerance(), c.toleranceAfter);
    }
    LogCapture log;
    TempDir dir;
    EXPECT_FALSE(importer.importSTL(filenameOf(dir.path("missing.stl"))));
    EXPECT_EQ(log.lines, c.lines);
    EXPECT_EQ(importer.getError(), 3);
    EXPECT_EQ(importer.getTolerance(), c.toleranceAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionLines, testing::ValuesIn(optionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Options, ReadAfreshFromTheRecordFetchedOnce) {
    StlOptions group({true, 1e-5f, true});
    ExposedImport importer;
    EXPECT_EQ(importer.options, group.record);
    // This overwrites the record the importer already points at. All three values differ from the
    // starting ones, so a copy taken at construction would fail each check below.
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", {false, 2.0f, false});
    EXPECT_FALSE(importer.wantMergeVertices());
    EXPECT_FALSE(importer.wantDeleteDuplicateTriangles());
    EXPECT_EQ(importer.mergeVerticesTolerance(), 2.0f);
}

// The options pointer is looked up once, at construction. The group's values differ from the
// defaults, so seeing any of them would fail a check; the tolerance comes from the field instead,
// here -1.
TEST(Options, GroupInstalledLaterIsNotSeen) {
    ExposedImport importer;
    StlOptions group({false, 3.0f, false});
    EXPECT_TRUE(importer.wantMergeVertices());
    EXPECT_TRUE(importer.wantDeleteDuplicateTriangles());
    importer.setTolerance(-1.0f); // no range test
    EXPECT_EQ(importer.mergeVerticesTolerance(), -1.0f);
}

TEST(ImportDriver, LogOfAWellFormedImport) {
    TempDir dir;
    const std::string path = dir.write("part.stl", asciiStl({unitFacet()}));
    ExposedImport importer;
    LogCapture log;
    const zn::Reference<znModelDefn::model> model = importer.importSTL(filenameOf(path));
    EXPECT_EQ(log.lines, (std::vector<std::string>{mergeLine("0.000010"), duplicatesLine,
                                                   importingAscii(path)}));
    ASSERT_TRUE(model);
    EXPECT_EQ(productShapes(model), 1);
    EXPECT_EQ(importer.getBaseModel(), model);
    EXPECT_EQ(importer.getModelDefn(), model->getDefinition());
    // Two null definitions would pass the comparison above, so this one is tested on its own.
    EXPECT_TRUE(importer.getModelDefn());
    EXPECT_EQ(importer.file, nullptr);
    EXPECT_EQ(importer.getError(), 0);
}

TEST(ImportDriver, ErrorFieldsOfAMissingFile) {
    TempDir dir;
    ExposedImport importer;
    importer.importSTL(filenameOf(dir.path("missing.stl")));
    // The importer and the base translator keep separate codes. The static type picks which
    // getError answers, so the same object gives 3 as an importer and 0 through this reference.
    const znTranslatorStl::stlTranslator& translator = importer;
    EXPECT_EQ(importer.getError(), 3);
    EXPECT_EQ(translator.getError(), 0);
    EXPECT_EQ(std::string(translator.getErrorMessage().c_str()), "No error.");
    EXPECT_EQ(importer.exportModel(filenameOf(dir.path("missing.stl"))), 3);
    EXPECT_EQ(translator.getError(), 3);
    EXPECT_EQ(std::string(translator.getErrorMessage().c_str()), "STL file does not exist.");
}

TEST(ImportFile, WhatIsHandedBack) {
    TempDir dir;
    LogCapture log;
    EXPECT_FALSE(importSTLFile(filenameOf("")));
    EXPECT_FALSE(importSTLFile(filenameOf(dir.path("missing.stl"))));
    EXPECT_FALSE(importSTLFile(filenameOf(dir.write("short.stl", "solid x\n"))));
    // As a binary STL, 100 bytes would be an 84-byte head and 16 bytes more, less than one 50-byte
    // facet.
    EXPECT_FALSE(importSTLFile(filenameOf(dir.write("odd.stl", std::string(100, 'x')))));

    // The spaces bring the file to 117 bytes, against 8 in short.stl, so reading starts and fails
    // at a facet without vertices. The model already exists by then and is returned without a
    // product.
    const auto malformed = importSTLFile(filenameOf(dir.write(
        "bad.stl", "solid x\nfacet normal 0 0 1\n" + std::string(80, ' ') + "\nendsolid\n")));
    ASSERT_TRUE(malformed);
    EXPECT_EQ(productShapes(malformed), 0);
    EXPECT_TRUE(malformed->getDefinition());

    // A binary file with no facets gives a model without a product too, so a count of 0 alone does
    // not tell it from a malformed file.
    const auto emptyBinary = importSTLFile(filenameOf(dir.write("none.stl", binaryStl({}))));
    ASSERT_TRUE(emptyBinary);
    EXPECT_EQ(productShapes(emptyBinary), 0);

    for (const std::string& bytes : {asciiStl({unitFacet()}), binaryStl({unitFacet()})}) {
        const auto model = importSTLFile(filenameOf(dir.write("good.stl", bytes)));
        ASSERT_TRUE(model);
        EXPECT_EQ(productShapes(model), 1);
    }
}

// Each import starts the reader's counts at 0, so a second ASCII import on one importer fills
// its own mesh from index 0 instead of failing on the first import's counts.
TEST(RepeatedImports, EachImportStartsItsOwnCounts) {
    TempDir dir;
    const Facet far = {{0, 0, 1}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
    const std::string ascii1 = dir.write("one.stl", asciiStl({unitFacet()}));
    const std::string binary2 = dir.write("two.stl", binaryStl({unitFacet(), far}));
    const std::string ascii2 = dir.write("three.stl", asciiStl({unitFacet(), far}));

    ExposedImport importer;
    const auto first = importer.importSTL(filenameOf(ascii1));
    ASSERT_TRUE(first);
    EXPECT_EQ(productShapes(first), 1);
    EXPECT_EQ(importer.vertexCount, 3);
    EXPECT_EQ(importer.triangleCount, 1);

    const auto second = importer.importSTL(filenameOf(binary2));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(productShapes(second), 1);
    // Counts carried over from the first import would give 3 + 6 = 9 vertices and 1 + 2 = 3
    // triangles here.
    EXPECT_EQ(importer.vertexCount, 6);
    EXPECT_EQ(importer.triangleCount, 2);

    const auto third = importer.importSTL(filenameOf(ascii2));
    ASSERT_TRUE(third);
    EXPECT_EQ(productShapes(third), 1);
    EXPECT_EQ(importer.vertexCount, 6);
    EXPECT_EQ(importer.triangleCount, 2);

    // The earlier models stay whole for whoever holds them.
    EXPECT_EQ(productShapes(first), 1);
    EXPECT_TRUE(first->getDefinition());
    EXPECT_EQ(importer.getError(), 0);
}

TEST(RepeatedImports, FailedOpeningReturnsThePreviousModelAndKeepsItsCode) {
    TempDir dir;
    const std::string good = dir.write("good.stl", asciiStl({unitFacet()}));
    ExposedImport importer;
    const auto first = importer.importSTL(filenameOf(good));
    ASSERT_TRUE(first);
    // A failed opening leaves the base model alone and returns it, so a non-null result does not
    // mean that this file was read.
    EXPECT_EQ(importer.importSTL(filenameOf(dir.path("missing.stl"))), first);
    EXPECT_EQ(importer.getError(), 3);
    const auto again = importer.importSTL(filenameOf(good));
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(productShapes(again), 1);
    EXPECT_EQ(importer.getError(), 3) << "nothing clears the code of a failed opening";
}

// A progress handler that throws once, at the first report of the clean-up.
class ThrowingProgress {
public:
    // The handler outlives this call and captures `this`, hence the destructor that clears it and
    // the deleted copies.
    ThrowingProgress() {
        znUtil::Progress::setHandler([this](const char*, long long, long long) {
            if (!thrown) {
                thrown = true;
                throw std::runtime_error("cancelled by the host");
            }
        });
    }
    ~ThrowingProgress() { znUtil::Progress::setHandler({}); }
    ThrowingProgress(const ThrowingProgress&) = delete;
    ThrowingProgress& operator=(const ThrowingProgress&) = delete;

    bool thrown = false;
};

TEST(HostException, PropagatesAndClosesTheStream) {
    TempDir dir;
    const std::string path = dir.write("part.stl", asciiStl({unitFacet()}));
    for (const bool merge : {true, false}) {
        StlOptions group({merge, 1e-5f, true});
        const int descriptors = openDescriptors();
        {
            ThrowingProgress progress;
            ExposedImport importer;
            EXPECT_THROW(importer.importSTL(filenameOf(path)), std::runtime_error);
            EXPECT_TRUE(progress.thrown);
            // The importer is still alive here, so the stream was closed while the exception
            // passed through, not by the destructor.
            EXPECT_EQ(importer.file, nullptr);
            EXPECT_EQ(openDescriptors(), descriptors);
        }
        {
            ThrowingProgress progress;
            EXPECT_THROW(importSTLFile(filenameOf(path)), std::runtime_error);
            EXPECT_EQ(openDescriptors(), descriptors);
        }
    }
}

} // namespace
} // namespace stltest
