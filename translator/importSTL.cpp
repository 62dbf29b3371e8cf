#include <unistd.h>

#include "scopeExit.h"
#include "stlImport.h"

namespace znTranslatorStl {

Reference<znModelDefn::model> stlImport::importSTL(const znOS::Filename& name) {
    filename = name;
    source = nullptr;
    return runImport();
}

Reference<znModelDefn::model> stlImport::importSTL(const stlSource& from,
                                                   const znOS::Filename& name) {
    filename = name;
    source = &from;
    sourceOffset = -1;
    // After the stream is closed (runImport closes it on every way out).
    ScopeExit forget([this] {
        if (sourceOffset >= 0)
            ::lseek(source->descriptor, static_cast<off_t>(sourceOffset), SEEK_SET);
        sourceOffset = -1;
        source = nullptr;
    });
    return runImport();
}

Reference<znModelDefn::model> stlImport::runImport() {
    facts = stlFacts{};
    if (wantMergeVertices())
        output->message("STLImport option 'wantMergeVertices' is true\n"
                        "Merge vertices tolerance is %f\n",
                        static_cast<double>(getTolerance()));
    if (wantDeleteDuplicateTriangles())
        output->message("STLImport option 'wantDeleteDuplicateTris' is true\n");

    // The readers store at the index the counts give, so every import starts them at 0; the
    // opening then sets the binary facet count.
    vertexCount = 0;
    triangleCount = 0;

    // A host operation may throw (memory, a progress handler); the stream must not outlive
    // the import in that case either.
    ScopeExit closeOnExit([this] { closeSTLFile(); });
    if (openSTLFile()) {
        createVelmoModel();
        if (processSTLFile() == STL_ERR_NONE)
            processProduct();
        closeSTLFile();
    }
    return baseModel;
}

Reference<znModelDefn::model> importSTLFile(const znOS::Filename& filename) {
    stlImport importer;
    return importer.importSTL(filename);
}

} // namespace znTranslatorStl
