#pragma once

#include <znBase/AppOutput.h>
#include <znBase/CString.h>
#include <znBase/Filename.h>
#include <znBase/Reference.h>
#include <znBase/ReferenceCount.h>
#include <znModelDefn/model.h>

#include "stlErrors.h"
#include "stlExport.h"

namespace znTranslatorStl {

using zn::Reference;

// The general translator of the host's model framework: the message output, the model of the
// latest import, a life-cycle flag and the translator error state. Its own import and export
// operations translate nothing; they check that the named file exists.
class STLIO_EXPORT stlTranslator : public zn::ReferenceCount {
public:
    stlTranslator();
    stlTranslator(const stlTranslator& other);
    stlTranslator& operator=(const stlTranslator&) = delete;

    // Virtual operations, in slot order.
    virtual ~stlTranslator();
    // Checks the file and returns the current model, which nothing here sets: null.
    virtual Reference<znModelDefn::model> importSTL(const znOS::Filename& filename);
    // Checks the file and writes nothing; 0 when it exists, STL_ERR_NO_FILE otherwise.
    virtual int exportModel(const znOS::Filename& filename);
    // The model of the latest import that got past the opening of its file, or null.
    virtual Reference<znModelDefn::model> getBaseModel() const;
    // That model's definition; null when there is no model or it has no definition.
    virtual Reference<znModelDefn::model_definition> getModelDefn() const;

    int getError() const { return error; }
    // The message of the translator error code; empty for codes without one.
    znString::CString getErrorMessage() const;

protected:
    // Sets `error` to STL_ERR_NO_FILE when the name is empty or the file is missing; otherwise
    // clears `finalized`. `isImport` tells import from export and changes nothing.
    virtual void initialize(const znOS::Filename& filename, bool isImport);
    virtual void finalize();

    znOS::AppOutput* output;
    Reference<znModelDefn::model> baseModel;
    bool finalized;
    int error;
    int hasErrorText;
    char* errorText; // 513 chars, zero-filled
};

} // namespace znTranslatorStl
