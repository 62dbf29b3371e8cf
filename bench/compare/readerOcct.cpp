// Open CASCADE: RWStl::ReadFile, which merges coincident nodes while reading.

#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>

#include "readers.h"

namespace stlcompare {

namespace {

ImportResult importWithOcct(const char* path) {
    ImportResult result;
    const Handle(Poly_Triangulation) mesh = RWStl::ReadFile(path);
    if (mesh.IsNull())
        return result;
    result.ok = true;
    result.triangles = mesh->NbTriangles();
    result.vertices = mesh->NbNodes();
    return result;
}

} // namespace

ComparedReader occtReader() {
    return {"Open CASCADE", "RWStl::ReadFile (merges nodes)", importWithOcct, nullptr};
}

} // namespace stlcompare
