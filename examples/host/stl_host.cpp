// The smallest useful host of libSTLIO: import one STL file and walk the model it builds down
// to the triangle mesh.
//
//   stl-host FILE.stl

#include <cstdio>

#include <stlImport.h>
#include <znModelDefn/all.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: stl-host FILE.stl\n");
        return 64;
    }
    // The importer's log lines arrive on the host's message stream (standard error unless a
    // handler is installed). With no "stl" option group it merges vertices within 1e-5 and
    // removes duplicate triangles.
    const znOS::Filename file{znString::IString(argv[1])};
    const auto model = znTranslatorStl::importSTLFile(file);
    if (!model) {
        std::fprintf(stderr, "stl-host: %s: not imported\n", argv[1]);
        return 1;
    }
    if (model->modelProduct.getNumProductShapes() == 0) {
        std::fprintf(stderr, "stl-host: %s: malformed STL data\n", argv[1]);
        return 2;
    }

    using namespace znModelDefn;
    const auto& product = model->modelProduct.getProductShape(0);
    std::printf("product %s\n", product->getDefinition()->getName()->asUTF8());
    const auto* shape =
        dynamic_cast<const geometric_shape_representation*>(product->getShape().get());
    if (!shape || shape->getNumItems() == 0)
        return 2;
    std::printf("shape %s (%s)\n", shape->getName()->asUTF8(), shape->getClassName());
    // shape -> geometric set -> geometric mesh -> mesh detail -> mesh data -> velmo_mesh.
    const auto* set = dynamic_cast<const geometric_set*>(shape->getItem(0).get());
    if (!set)
        return 2;
    for (int i = 0; i < set->getNumItems(); ++i) {
        const auto* item = dynamic_cast<const geometric_mesh*>(set->getItem(i).get());
        if (!item)
            continue;
        const auto& data = item->getDetail()->getMeshData();
        for (int m = 0; m < data->getNumMeshes(); ++m) {
            const auto& mesh = data->getMesh(m)->getMesh();
            std::printf("mesh %s: %d vertices, %d triangles\n", item->getName()->asUTF8(),
                        mesh->getNumVertices(), mesh->getNumTriangles());
        }
    }
    return 0;
}
