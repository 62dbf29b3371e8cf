// Whole imports of small files, the finished model walked from the model down to the mesh.

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <znModelDefn/all.h>

#include "import_fixtures.h"
#include "mesh_builder.h"
#include "model_walk.h"

namespace {

using namespace znModelDefn;
using stltest::filenameOf;
using stltest::ModelWalk;
using stltest::TempDir;
using stltest::walkModel;
using znTranslatorStl::stlImport;

// The header text an ASCII file gives: its first 84 bytes, trailing spaces removed.
std::string asciiHeader(const std::string& bytes) {
    // A text shorter than 84 bytes is taken whole, as substr stops at the end.
    std::string head = bytes.substr(0, 84);
    // The empty check comes first because back() on an empty string is undefined; a head of
    // nothing but spaces ends up empty.
    while (!head.empty() && head.back() == ' ')
        head.pop_back();
    return head;
}

// One import and what its model must show. The header is the expected description of the origin,
// and the two counts describe the mesh after any merging.
struct ImportCase {
    const char* name;
    const char* file;  // UTF-8 file name in the test's folder
    const char* stem;  // its base name, the product name
    std::string bytes; // the file
    std::string header;
    // With no value the test sets no option group, and the import runs on its defaults.
    std::optional<velmo_options> options;
    int vertices, triangles;
};

// The expected counts follow from merging shared corners: the tetrahedron's 4 facets have 12
// corners that fall together into 4 vertices, and the cube's 12 facets have 36 that become 8. With
// merging off the cube keeps all 36.
std::vector<ImportCase> importCases() {
    const std::string tetra = stltest::asciiStl(stltest::tetrahedronFacets(), "tetra");
    const std::string cube = stltest::binaryStl(stltest::cubeFacets(), "cube title");
    return {
        {"AsciiTetrahedron", "tetra.stl", "tetra", tetra, asciiHeader(tetra), std::nullopt, 4, 4},
        {"BinaryCube", "cube.stl", "cube", cube, "cube title", std::nullopt, 8, 12},
        {"NonAsciiName", "Geh\xc3\xa4use.stl", "Geh\xc3\xa4use", cube, "cube title", std::nullopt,
         8, 12},
        // Merging off: the soup is only compacted, every facet keeps its own corners.
        {"MergeOff", "cube.stl", "cube", cube, "cube title", velmo_options{false, 1e-5f, true}, 36,
         12},
    };
}

using ImportFunction = std::function<Reference<model>(const znOS::Filename&)>;

// Both ways into the import run on every row and must give the same model. In the second the
// importer is destroyed when the lambda returns, so the model has to stand without it.
const std::pair<const char*, ImportFunction> entryPoints[] = {
    {"importSTLFile", [](const znOS::Filename& f) { return znTranslatorStl::importSTLFile(f); }},
    {"stlImport::importSTL",
     [](const znOS::Filename& f) {
         stlImport importer;
         return importer.importSTL(f);
     }},
};

class WholeImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(WholeImport, BuildsTheCompleteModel) {
    const ImportCase& c = GetParam();
    // Declared at test level so that the group object lives through the imports by both entry
    // points; one made inside the if would be gone before the first.
    std::optional<stltest::StlOptions> group;
    if (c.options)
        group.emplace(*c.options);
    TempDir dir;
    const std::string path = dir.write(c.file, c.bytes);

    for (const auto& [entry, import] : entryPoints) {
        SCOPED_TRACE(entry);
        // A fresh capture for each entry point, in place before the import starts, so lines logged
        // by one run are not charged to the other.
        stltest::LogCapture log;
        Reference<model> result = import(filenameOf(path));

        ModelWalk walk;
        // The walk must have succeeded before its pointers, such as the mesh, are used below.
        ASSERT_NO_FATAL_FAILURE(walkModel(result, walk));
        EXPECT_EQ(walk.originFile, path);
        EXPECT_EQ(walk.translator, "Corvane Travlink STL import translator");
        EXPECT_EQ(walk.description, c.header);
        EXPECT_EQ(walk.productLabel, "stlProduct");
        // Fatal, because the label is dereferenced two lines down; the pointer comparison in
        // between would also pass if both names were null.
        ASSERT_NE(walk.shapeName, nullptr);
        EXPECT_EQ(walk.shapeName, walk.meshItemName) << "one label names shape and mesh item";
        EXPECT_EQ(std::string(walk.shapeName->asUTF8()), c.stem);
        EXPECT_EQ(walk.contextIdentifier, c.stem);
        EXPECT_EQ(walk.contextType, "TOP_LEVEL_ASSEMBLY_PART");
        EXPECT_EQ(walk.dimension, 3);
        EXPECT_EQ(walk.unitPrefix, 11);
        EXPECT_EQ(walk.fitTolerance, 9.999999747378752e-06);
        EXPECT_EQ(walk.setName, std::string(c.stem) + "_geom_set");
        EXPECT_EQ(walk.settingsLabel, std::string(c.stem) + "_0");
        EXPECT_EQ(walk.tessellationType, 2);
        EXPECT_EQ(walk.mesh->getNumVertices(), c.vertices);
        EXPECT_EQ(walk.mesh->getNumTriangles(), c.triangles);
        // The model-building steps add nothing to the log of the opening.
        for (const std::string& line : log.lines)
            EXPECT_EQ(line.find("STL file error"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WholeImport, ::testing::ValuesIn(importCases()),
                         [](const ::testing::TestParamInfo<ImportCase>& info) {
                             return info.param.name;
                         });

// Files whose data the readers reject: the model is the skeleton, without product or settings.
TEST(WholeImportMalformed, GivesTheSkeletonWithoutProduct) {
    // Only the first "endloop" is misspelt and the rest of the text stays well formed, so the
    // failure comes from a single bad keyword in the first facet.
    std::string ascii = stltest::asciiStl(stltest::tetrahedronFacets(), "tetra");
    ascii.replace(ascii.find("endloop"), 7, "endlop");
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"ascii.stl", ascii},
        {"nofacets.stl", stltest::binaryStl({}, "no facets")}, // binary, facet count 0
    };

    TempDir dir;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        stltest::LogCapture log;
        // Taken before the import so that the skeleton's own objects are counted too and must be
        // gone at the end of the pass.
        const long live = zn::ReferenceCount::liveObjects();
        Reference<model> result =
            znTranslatorStl::importSTLFile(filenameOf(dir.write(f.name, f.bytes)));

        // A rejected file still gives a model with a definition and one presentation, not null, so
        // callers cannot tell failure from the handle alone; the missing product shape shows it.
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->getDefinition());
        EXPECT_EQ(result->getDefinition()->styleLayer.getPresentations().size(), 1u);
        EXPECT_EQ(result->modelProduct.getNumProductShapes(), 0);
        EXPECT_TRUE(result->getTessellationSettings().getSettings().empty());

        result = nullptr;
        EXPECT_EQ(zn::ReferenceCount::liveObjects(), live);
    }
}

class ModelLifetime : public ::testing::Test {
protected:
    // Must stay the first member: the path members below call dir.write in their initializers, and
    // members are initialized in the order they are declared.
    TempDir dir;
    stltest::LogCapture log;
    const std::string tetra =
        dir.write("tetra.stl", stltest::asciiStl(stltest::tetrahedronFacets(), "tetra"));
    const std::string cube =
        dir.write("cube.stl", stltest::binaryStl(stltest::cubeFacets(), "cube title"));
};

TEST_F(ModelLifetime, TheModelOutlivesItsImporter) {
    // Declared outside the block so that the model is still held when the importer is destroyed at
    // its end.
    Reference<model> result;
    {
        stlImport importer;
        result = importer.importSTL(filenameOf(cube));
    }
    ModelWalk walk;
    ASSERT_NO_FATAL_FAILURE(walkModel(result, walk));
    EXPECT_EQ(walk.originFile, cube);
    EXPECT_EQ(walk.mesh->getNumVertices(), 8);
    // With the importer gone, the test's handle is the only one left on the model.
    EXPECT_EQ(result->getRefCount(), 1);
    EXPECT_EQ(walk.mesh->getRefCount(), 1) << "only the wrapper holds the mesh now";
    EXPECT_EQ(walk.shapeName->getRefCount(), 2) << "shape and mesh item hold the name";
}

TEST_F(ModelLifetime, ARepeatedImportGivesANewModelAndTheFirstStaysWhole) {
    // One importer serves both files, so state left over from the first import would show in the
    // second model.
    stlImport importer;
    Reference<model> first = importer.importSTL(filenameOf(tetra));
    Reference<model> second = importer.importSTL(filenameOf(cube));

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    // The importer now refers to the newer model; the older one is kept alive only by the handle
    // first.
    EXPECT_EQ(importer.getBaseModel().get(), second.get());

    // Both walks come after the second import, so damage it did to the first model would be seen
    // here.
    ModelWalk a, b;
    ASSERT_NO_FATAL_FAILURE(walkModel(first, a));
    ASSERT_NO_FATAL_FAILURE(walkModel(second, b));
    EXPECT_EQ(a.originFile, tetra);
    EXPECT_EQ(a.contextIdentifier, "tetra");
    EXPECT_EQ(a.mesh->getNumVertices(), 4);
    EXPECT_EQ(b.originFile, cube);
    EXPECT_EQ(b.contextIdentifier, "cube");
    EXPECT_EQ(b.mesh->getNumVertices(), 8);
    EXPECT_NE(a.mesh, b.mesh);
    EXPECT_EQ(first->getRefCount(), 1) << "the importer let go of the first model";
}

// Every counted object an import makes belongs to the model and goes with it.
TEST_F(ModelLifetime, ReleasingTheModelFreesEverything) {
    for (const std::string& path : {tetra, cube}) {
        SCOPED_TRACE(path);
        const long live = zn::ReferenceCount::liveObjects();
        Reference<model> result = znTranslatorStl::importSTLFile(filenameOf(path));
        ASSERT_TRUE(result);
        // Guards the comparison that follows: without a rise in the count, an equal number at the
        // end would prove nothing.
        EXPECT_GT(zn::ReferenceCount::liveObjects(), live);
        result = nullptr;
        EXPECT_EQ(zn::ReferenceCount::liveObjects(), live);
    }

    // A new baseline for the case of one importer used twice and destroyed while both of its
    // models are still held.
    const long live = zn::ReferenceCount::liveObjects();
    Reference<model> first, second;
    {
        stlImport importer;
        first = importer.importSTL(filenameOf(tetra));
        second = importer.importSTL(filenameOf(cube));
    }
    // The models go one after the other once the importer is dead; the count is back at the
    // baseline only if neither they nor the importer left anything behind.
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), live);
}

} // namespace
