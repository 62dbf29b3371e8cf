#pragma once

#include <cstdint>
#include <cstdio>

#include <znBase/CString.h>
#include <znBase/Filename.h>
#include <znGeom/CompactMesh.h>
#include <znModelDefn/context.h>
#include <znModelDefn/options.h>
#include <znModelDefn/presentation.h>
#include <znModelDefn/representation.h>
#include <znModelDefn/strings.h>

#include "stlFacts.h"
#include "stlTranslator.h"

namespace znUtil {
class Progress;
}

namespace znTranslatorStl {

// The STL importer: reads one ASCII or binary STL file, cleans its mesh and builds a model.
class STLIO_EXPORT stlImport : public stlTranslator {
public:
    // Fetches the host's option record of group "stl", once.
    stlImport();
    stlImport(const stlImport& other);
    stlImport& operator=(const stlImport&) = delete;

    ~stlImport() override;
    // Imports `filename` and returns the model: null or the previous model when the file could
    // not be opened (getError() tells why), the model without product when its data was
    // malformed, the complete model otherwise.
    Reference<znModelDefn::model> importSTL(const znOS::Filename& filename) override;
    // Imports the bytes of `source` as importSTL(filename) imports a named file, with `name`
    // in the log lines and naming the product; the file system is not asked about `name`. The
    // descriptor is left open, and its offset as it was; it must stay open, and the bytes
    // unchanged, until the call returns, and no other thread may read it meanwhile.
    Reference<znModelDefn::model> importSTL(const stlSource& source, const znOS::Filename& name);

    // What the latest import learnt about its file (see stlFacts.h); all empty before the first.
    const stlFacts& getFacts() const noexcept { return facts; }

    // The import error code; it hides stlTranslator::getError.
    int getError() const { return importError; }
    // The fixed message of that code, as the translator gives its own codes' messages: empty for
    // 0 and for STL_ERR_FORMAT.
    znString::CString getImportErrorMessage() const;

    // The option record's answers; true when the host has no "stl" group.
    bool wantMergeVertices() const;
    bool wantDeleteDuplicateTriangles() const;

    void setTolerance(float value);
    float getTolerance();
    // Copies the option record's tolerance into the importer, when there is a record, and
    // returns the importer's tolerance.
    float mergeVerticesTolerance();

protected:
    bool openSTLFile();
    int processSTLFile();
    void closeSTLFile();
    int importAsciiSTL();
    int importBinarySTL();
    void mergeSTLData();
    void createVelmoModel();
    Reference<znModelDefn::representation_context> createRepresentationContext();
    Reference<znModelDefn::shape_representation> processShapeRepresentation();
    Reference<znModelDefn::shape_representation> processProduct();

    znModelDefn::velmo_options* options;
    bool isBinary;
    int vertexCount;
    int triangleCount;
    float tolerance;
    int importError;
    std::FILE* file;
    znString::CString header;
    Reference<znGeom::CompactMesh> mesh;
    znOS::Filename filename;
    Reference<znModelDefn::label> productName;
    Reference<znModelDefn::layer_set> layerSet;
    Reference<znModelDefn::style_set> styleSet;

private:
    Reference<znModelDefn::model> runImport();

    stlFacts facts;
    const stlSource* source = nullptr; // set during an import of an open source
    // The source descriptor's offset to put back once its stream is closed; -1: none.
    std::int64_t sourceOffset = -1;
    // While the readers run: the progress of the reading, in bytes over every pass.
    znUtil::Progress* reading = nullptr;
};

// Imports one file with a temporary importer and returns its model (null when the file could
// not be opened). The log lines are the only account of a failure.
STLIO_EXPORT Reference<znModelDefn::model> importSTLFile(const znOS::Filename& filename);

} // namespace znTranslatorStl
