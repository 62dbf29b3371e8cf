// The general translator: its stubs, its life cycle, copy construction and the error messages,
// with the fixed texts of the codes on their own.

#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "import_fixtures.h"
#include "stlErrorText.h"

namespace stltest {
namespace {

using znTranslatorStl::stlTranslator;

// Drives the translator and the importer by hand through subclasses that republish inherited
// members or log the virtual steps, so tests can plant a state and read back what a call did to
// it. An import or export first runs `initialize`, which looks at the file and sets the error
// code. Import goes on to `finalize` only without an error, export in either case. Messages are
// then built from the code, the flag and the detail buffer, so those tests set the three fields
// directly instead of provoking real failures.
class ExposedTranslator : public stlTranslator {
public:
    using stlTranslator::error;
    using stlTranslator::errorText;
    using stlTranslator::finalize;
    using stlTranslator::finalized;
    using stlTranslator::hasErrorText;
    using stlTranslator::initialize;
};

// Records the virtual calls that the stubs make.
class RecordingTranslator : public stlTranslator {
public:
    std::vector<std::string> calls;

protected:
    // Logs first, then forwards, so the base still sets the error code that decides whether an
    // import goes on to `finalize`.
    void initialize(const znOS::Filename& filename, bool isImport) override {
        calls.push_back(isImport ? "initialize(import)" : "initialize(export)");
        stlTranslator::initialize(filename, isImport);
    }
    void finalize() override {
        calls.push_back("finalize");
        stlTranslator::finalize();
    }
};

// Copies by length, not up to the first zero, so a message with stray zero bytes inside or after
// its text would compare unequal.
std::string text(const znString::CString& s) {
    return {s.c_str(), s.length()};
}

TEST(TranslatorStubs, ImportChecksTheFileAndReturnsNoModel) {
    TempDir dir;
    const znOS::Filename existing = filenameOf(dir.write("part.stl", "solid x\n"));
    const znOS::Filename missing = filenameOf(dir.path("missing.stl"));

    ExposedTranslator translator;
    // False here means no model, not failure: the error code stays 0, which is why the two are
    // checked apart.
    EXPECT_FALSE(translator.importSTL(existing));
    EXPECT_EQ(translator.getError(), 0);
    EXPECT_TRUE(translator.finalized);

    // A missing file leaves `finalized` as it was, whichever way it was.
    for (const bool before : {true, false}) {
        // Starting from true catches an `initialize` that clears the flag before it finds the file
        // missing; starting from false catches a `finalize` that runs despite the error.
        translator.finalized = before;
        EXPECT_FALSE(translator.importSTL(missing));
        EXPECT_EQ(translator.getError(), 3);
        EXPECT_EQ(translator.finalized, before);
    }
    EXPECT_FALSE(translator.importSTL(filenameOf("")));
    EXPECT_EQ(translator.getError(), 3);
    EXPECT_FALSE(translator.getBaseModel());
    EXPECT_FALSE(translator.getModelDefn());
}

TEST(TranslatorStubs, ExportWritesNothing) {
    TempDir dir;
    const std::string path = dir.write("part.stl", "solid x\n");
    const auto stamp = std::filesystem::last_write_time(path);
    ExposedTranslator translator;
    EXPECT_EQ(translator.exportModel(filenameOf(path)), 0);
    EXPECT_TRUE(translator.finalized);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    // "solid x\n" is 8 bytes. The size backs up the time stamp, which a rewrite within one tick of
    // the file clock could leave equal.
    EXPECT_EQ(std::filesystem::file_size(path), 8u);

    // The export above left the flag true, so without this reset the check after the next export
    // would prove nothing.
    translator.finalized = false;
    // Export hands back the error code itself, unlike import, whose result has to be read through
    // `getError`.
    EXPECT_EQ(translator.exportModel(filenameOf(dir.path("new.stl"))), 3);
    EXPECT_TRUE(translator.finalized) << "finalize runs whatever initialize found";
    EXPECT_FALSE(std::filesystem::exists(dir.path("new.stl")));
    EXPECT_EQ(translator.exportModel(filenameOf("")), 3);
}

TEST(TranslatorStubs, StubsCallTheVirtualSteps) {
    TempDir dir;
    const znOS::Filename existing = filenameOf(dir.write("part.stl", "solid x\n"));
    const znOS::Filename missing = filenameOf(dir.path("missing.stl"));
    struct Case {
        bool import;
        // A reference to one of the two locals above, which outlive the array.
        const znOS::Filename& name;
        std::vector<std::string> calls;
    } cases[] = {
        {true, existing, {"initialize(import)", "finalize"}},
        {true, missing, {"initialize(import)"}},
        {false, existing, {"initialize(export)", "finalize"}},
        {false, missing, {"initialize(export)", "finalize"}},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, since `calls` only grows.
        RecordingTranslator translator;
        if (c.import)
            translator.importSTL(c.name);
        else
            translator.exportModel(c.name);
        EXPECT_EQ(translator.calls, c.calls);
    }
}

TEST(TranslatorStubs, InitializeIgnoresItsImportFlag) {
    TempDir dir;
    const znOS::Filename existing = filenameOf(dir.write("part.stl", "solid x\n"));
    for (const bool isImport : {true, false}) {
        ExposedTranslator translator;
        // Each field gets a value that `initialize` must change, so one it forgets to reset shows
        // up.
        translator.error = 8;
        translator.hasErrorText = 1;
        translator.finalized = true;
        translator.initialize(existing, isImport);
        EXPECT_EQ(translator.error, 0);
        EXPECT_EQ(translator.hasErrorText, 0);
        EXPECT_FALSE(translator.finalized);
        translator.finalize();
        // A second call must leave the flag set: it is not a toggle.
        translator.finalize();
        EXPECT_TRUE(translator.finalized);
    }
}

struct MessageCase {
    int error;
    int hasErrorText;
    const char* errorText;
    std::string message;
};

// Only code 5 uses the detail, and there the flag decides, not the text: "abc" with flag 0 gives
// nothing, while an empty text with flag 1 still gives the bare prefix. Codes 4 and 8 ignore a
// detail that is present, and codes outside the known range give an empty message.
TEST(ErrorMessage, EveryCode) {
    const MessageCase cases[] = {
        {0, 0, "", "No error."},
        {1, 0, "", "Initialization error."},
        {2, 0, "", ""},
        {3, 0, "", "STL file does not exist."},
        {4, 1, "abc", ""},
        {5, 0, "abc", ""},
        {5, 1, "abc", "STL Error: abc"},
        {5, 1, "", "STL Error: "},
        {6, 0, "", "Translator internal error."},
        {7, 0, "", "Unknown STL error type."},
        {8, 1, "abc", "Unexpected STL data."},
        {9, 0, "", ""},
        {-1, 0, "", ""},
    };
    for (const MessageCase& c : cases) {
        ExposedTranslator translator;
        translator.error = c.error;
        translator.hasErrorText = c.hasErrorText;
        std::strcpy(translator.errorText, c.errorText);
        EXPECT_EQ(text(translator.getErrorMessage()), c.message) << c.error;
        // The fixed texts alone, as the tool reports a code: the detail text is not among them.
        EXPECT_EQ(std::string(znTranslatorStl::stlErrorText(c.error)),
                  c.error == znTranslatorStl::STL_ERR_MESSAGE ? "" : c.message)
            << c.error;
    }
}

TEST(ErrorMessage, DetailReadsAtMost512Characters) {
    ExposedTranslator translator;
    translator.error = 5;
    translator.hasErrorText = 1;
    // The whole buffer without a terminating zero.
    std::memset(translator.errorText, 'x', 513);
    // 513 characters went in and 512 come out, so the limit holds even where no zero ends the
    // text.
    EXPECT_EQ(text(translator.getErrorMessage()), "STL Error: " + std::string(512, 'x'));

    // A longer text than the buffer holds, in a buffer of its own.
    std::string longText = std::string(512, 'y') + std::string(88, 'z');
    // The translator's destructor frees whatever `errorText` points to, so its own buffer must be
    // back in place before the scope ends; otherwise it would free the storage of `longText`.
    char* own = translator.errorText;
    translator.errorText = longText.data();
    const std::string message = text(translator.getErrorMessage());
    translator.errorText = own;
    // The text has 600 characters, 512 y and then 88 z, so a single z in the message would show a
    // read past the limit.
    EXPECT_EQ(message, "STL Error: " + std::string(512, 'y'));
}

TEST(TranslatorState, FreshTranslatorAndImporter) {
    ExposedTranslator translator;
    EXPECT_EQ(translator.getError(), 0);
    EXPECT_EQ(text(translator.getErrorMessage()), "No error.");
    EXPECT_FALSE(translator.finalized);
    EXPECT_EQ(translator.hasErrorText, 0);
    EXPECT_EQ(translator.getRefCount(), 0);

    ExposedImport importer;
    EXPECT_EQ(importer.getError(), 0);
    EXPECT_EQ(importer.file, nullptr);
    EXPECT_TRUE(importer.isBinary);
    EXPECT_EQ(importer.vertexCount, 0);
    EXPECT_EQ(importer.triangleCount, 0);
    // The f suffix matters: against the double 1.0e-5 the float would compare unequal.
    EXPECT_EQ(importer.tolerance, 1.0e-5f);
    EXPECT_TRUE(importer.header.isEmpty());
    EXPECT_TRUE(importer.filename.isEmpty());
    EXPECT_FALSE(importer.mesh || importer.productName || importer.layerSet || importer.styleSet);
    EXPECT_EQ(importer.options, nullptr) << "no \"stl\" group installed";
}

TEST(TranslatorState, ErrorTextStartsZeroFilled) {
    ExposedImport importer;
    // The explicit length compares all 513 bytes; a plain C string comparison would stop at the
    // first zero.
    EXPECT_EQ(std::string(importer.errorText, 513), std::string(513, '\0'));
    importer.error = 5;
    importer.hasErrorText = 1;
    EXPECT_EQ(text(importer.getErrorMessage()), "STL Error: ");
    const ExposedImport copy(importer);
    EXPECT_EQ(std::string(copy.errorText, 513), std::string(513, '\0'));
}

// Each object owns its buffer: the copy takes the text, and each destructor frees its own
// (a second free of one buffer would stop the sanitizer build).
TEST(TranslatorCopy, IndependentBufferSameState) {
    TempDir dir;
    const std::string path = dir.write("part.stl", asciiStl({unitFacet()}));
    StlOptions options({true, 0.5f, false});
    // Held by pointer so that the test picks the order of destruction: the original first, while
    // the copy is still in use.
    auto original = std::make_unique<ExposedImport>();
    original->importSTL(filenameOf(path));
    // Set after the import, so that the import cannot overwrite these values.
    original->error = 5;
    original->hasErrorText = 1;
    std::strcpy(original->errorText, "detail");
    original->tolerance = 0.25f;
    // Differs from `error` on purpose: the importer's `getError` reports this 4, while its message
    // is still built from the 5.
    original->importError = 4;
    const zn::Reference<znModelDefn::model> model = original->getBaseModel();
    ASSERT_TRUE(model);
    // The baseline for the counts below. If it were 2, the copy would raise it to 3, the
    // original's end would return it to 2 and the copy's end would leave 1. The local `model`
    // keeps the object alive for that last reading.
    const int modelRefs = model->getRefCount();

    auto copy = std::make_unique<ExposedImport>(*original);
    EXPECT_NE(copy->errorText, original->errorText);
    EXPECT_STREQ(copy->errorText, "detail");
    EXPECT_EQ(text(copy->getErrorMessage()), "STL Error: detail");
    EXPECT_EQ(copy->getRefCount(), 0) << "a copy counts its own references";
    EXPECT_EQ(copy->options, original->options);
    EXPECT_EQ(copy->baseModel, original->baseModel);
    // The copy shares the model and adds one reference; it does not clone it.
    EXPECT_EQ(model->getRefCount(), modelRefs + 1);
    EXPECT_EQ(copy->mesh, original->mesh);
    EXPECT_EQ(copy->productName, original->productName);
    EXPECT_EQ(copy->layerSet, original->layerSet);
    EXPECT_EQ(copy->styleSet, original->styleSet);
    EXPECT_EQ(copy->tolerance, 0.25f);
    EXPECT_EQ(copy->getError(), 4);
    EXPECT_EQ(copy->vertexCount, original->vertexCount);
    EXPECT_EQ(copy->triangleCount, original->triangleCount);
    EXPECT_EQ(copy->isBinary, original->isBinary);
    EXPECT_TRUE(copy->header == original->header);
    EXPECT_TRUE(copy->filename.text == original->filename.text);

    // Writing to the original after the copy shows that the text was duplicated, not aliased.
    std::strcpy(original->errorText, "changed");
    EXPECT_STREQ(copy->errorText, "detail");
    original.reset();
    EXPECT_STREQ(copy->errorText, "detail");
    EXPECT_EQ(model->getRefCount(), modelRefs);
    copy.reset();
    EXPECT_EQ(model->getRefCount(), modelRefs - 1);
}

} // namespace
} // namespace stltest
