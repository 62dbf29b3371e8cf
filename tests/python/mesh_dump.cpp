// mesh_dump FILE [--no-merge] [--keep-duplicates] [--tolerance T]: imports FILE through the
// library, as a C++ host does, and writes the cleaned mesh to standard output as raw bytes: the
// vertex and triangle counts (two int32), then the floats and the indices. The Python tests
// compare the module's arrays with these bytes.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <znBase/AppOutput.h>
#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znModelDefn/options.h>

#include "stlImport.h"

namespace {

class DumpImport : public znTranslatorStl::stlImport {
public:
    const znGeom::CompactMesh* cleaned() const { return mesh.get(); }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 64;
    znModelDefn::velmo_options options;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-merge") == 0)
            options.wantMergeVertices = false;
        else if (std::strcmp(argv[i], "--keep-duplicates") == 0)
            options.wantDeleteDuplicateTris = false;
        else if (std::strcmp(argv[i], "--tolerance") == 0 && i + 1 < argc)
            options.mergeVerticesTolerance = std::strtof(argv[++i], nullptr);
        else
            return 64;
    }
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", options);
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});
    DumpImport importer;
    importer.mergeVerticesTolerance();
    const auto model = importer.importSTL(znOS::Filename{znString::IString(argv[1])});
    const znGeom::CompactMesh* mesh = importer.cleaned();
    if (!model || model->modelProduct.getNumProductShapes() == 0 || !mesh)
        return 2;
    const int counts[2] = {mesh->getNumVertices(), mesh->getNumTriangles()};
    std::fwrite(counts, sizeof counts, 1, stdout);
    std::fwrite(mesh->getVerticesRaw(), sizeof(float), 3 * static_cast<std::size_t>(counts[0]),
                stdout);
    std::fwrite(mesh->getTrianglesRaw(), sizeof(int), 3 * static_cast<std::size_t>(counts[1]),
                stdout);
    return 0;
}
