// Imports one STL file the way a host does and prints what came back: the outcome, the error
// code, the facets read and the mesh after clean-up, the time taken and the peak resident size.
//
//   bigfile_import FILE

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <znBase/AppOutput.h>
#include <znBase/Filename.h>
#include <znBase/IString.h>

#include "ProcessMemory.h"
#include "stlImport.h"

namespace {

// Reaches the importer's mesh and counts, which a host sees only through the model.
class Import : public znTranslatorStl::stlImport {
public:
    int facetsRead() const { return triangleCount; }
    int verticesAfter() const { return mesh ? mesh->getNumVertices() : -1; }
    int trianglesAfter() const { return mesh ? mesh->getNumTriangles() : -1; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    znOS::AppOutput::getInstance()->message.setHandler(
        [](const char* text) { std::printf("log: %s", text); });
    const long processKb = stliobench::statusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    int products = -1;
    {
        Import importer;
        const auto result = importer.importSTL(znOS::Filename(znString::IString(argv[1])));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result)
            products = result->modelProduct.getNumProductShapes();
        std::printf("outcome: %s\n", !result         ? "refused"
                                     : products == 0 ? "model without product"
                                                     : "model with product");
        std::printf("error code: %d\n", importer.getError());
        std::printf("facets in file: %d\n", importer.facetsRead());
        std::printf("after clean-up: %d vertices, %d triangles\n", importer.verticesAfter(),
                    importer.trianglesAfter());
        std::printf("import time: %.1f s\n", seconds);
        const long peakKb = stliobench::statusKb("VmHWM");
        std::printf("peak resident (VmHWM): %ld MiB, %ld MiB of it the process before the import\n",
                    peakKb / 1024, processKb / 1024);
        if (importer.facetsRead() > 0)
            std::printf("import peak: %.1f bytes per facet above the process (%.3f x the 48-byte "
                        "soup), %.1f ns per facet\n",
                        (peakKb - processKb) * 1024.0 / importer.facetsRead(),
                        (peakKb - processKb) * 1024.0 / importer.facetsRead() / 48,
                        seconds * 1e9 / importer.facetsRead());
    }
    return products == 1 ? 0 : 1;
}
