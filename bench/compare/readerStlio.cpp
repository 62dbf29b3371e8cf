// libSTLIO with its default options: merge within 1e-5, remove duplicate triangles, build the
// model.

#include <znBase/Filename.h>
#include <znBase/IString.h>

#include "readers.h"
#include "stlImport.h"

namespace stlcompare {

namespace {

// Reaches the cleaned mesh after an import, for the counts of the table.
class CountingImport : public znTranslatorStl::stlImport {
public:
    ImportResult counts() const {
        ImportResult result;
        result.ok = mesh && importError == 0;
        if (mesh) {
            result.triangles = mesh->getNumTriangles();
            result.vertices = mesh->getNumVertices();
        }
        return result;
    }
};

ImportResult importWithStlio(const char* path) {
    const znOS::Filename name{znString::IString(path)};
    zn::Reference<znModelDefn::model> model = znTranslatorStl::importSTLFile(name);
    ImportResult result;
    result.ok = static_cast<bool>(model);
    return result;
}

ImportResult countWithStlio(const char* path) {
    const znOS::Filename name{znString::IString(path)};
    CountingImport importer;
    zn::Reference<znModelDefn::model> model = importer.importSTL(name);
    ImportResult result = importer.counts();
    result.ok = result.ok && static_cast<bool>(model);
    return result;
}

} // namespace

ComparedReader stlioReader() {
    return {"libSTLIO", "importSTLFile (merge 1e-5, duplicate removal, model)", importWithStlio,
            countWithStlio, false};
}

} // namespace stlcompare
