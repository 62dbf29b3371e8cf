/*
 * Keeps the state shared by translators and supplies a default import and export that only check
 * the file. Both start with initialize, which clears the previous error and looks for the file,
 * and the error it leaves decides their result.
 */
#include "stlTranslator.h"

#include <cstring>

namespace znTranslatorStl {

namespace {
constexpr std::size_t errorTextSize = 513; // 512 characters and the terminating zero
} // namespace

stlTranslator::stlTranslator()
    : output(znOS::AppOutput::getInstance()), baseModel(), finalized(false), error(STL_ERR_NONE),
      hasErrorText(0), errorText(new char[errorTextSize]()) {}

// Each object owns its own message buffer, so the copy takes the text, never the pointer.
stlTranslator::stlTranslator(const stlTranslator& other)
    : zn::ReferenceCount(other), output(other.output), baseModel(other.baseModel),
      finalized(other.finalized), error(other.error), hasErrorText(other.hasErrorText),
      errorText(new char[errorTextSize]()) {
    // Copies the full fixed size, not just up to the terminator; both buffers are errorTextSize
    // long, so the terminating zero comes along.
    std::memcpy(errorText, other.errorText, errorTextSize);
}

stlTranslator::~stlTranslator() {
    delete[] errorText;
    baseModel = nullptr;
}

Reference<znModelDefn::model> stlTranslator::importSTL(const znOS::Filename& filename) {
    initialize(filename, true);
    // A missing file gives null even when baseModel still holds a model, which stays in place.
    if (error != STL_ERR_NONE)
        return nullptr;
    finalize();
    return baseModel;
}

int stlTranslator::exportModel(const znOS::Filename& filename) {
    initialize(filename, false);
    // Runs after a missing file too, unlike in importSTL, so `finalized` becomes true while
    // `error` still holds STL_ERR_NO_FILE.
    finalize();
    return error;
}

Reference<znModelDefn::model> stlTranslator::getBaseModel() const {
    return baseModel;
}

Reference<znModelDefn::model_definition> stlTranslator::getModelDefn() const {
    if (!baseModel)
        return nullptr;
    return baseModel->getDefinition();
}

void stlTranslator::initialize(const znOS::Filename& filename, bool /*isImport*/) {
    error = STL_ERR_NONE;
    // The old text stays in the buffer; clearing this flag is what keeps getErrorMessage from
    // showing it.
    hasErrorText = 0;
    const bool missing =
        filename.text.isEmpty() || !znOS::doesFileExist(znOS::Filename(filename.text));
    // `finalized` keeps its earlier value in this case.
    if (missing)
        error = STL_ERR_NO_FILE;
    else
        finalized = false;
}

void stlTranslator::finalize() {
    finalized = true;
}

} // namespace znTranslatorStl
