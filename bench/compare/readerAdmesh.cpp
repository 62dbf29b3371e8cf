// admesh: stl_open, exact facet check (which merges exactly equal vertices), shared vertices.

#include <admesh/stl.h>

#include <string>

#include "readers.h"

namespace stlcompare {

namespace {

ImportResult importWithAdmesh(const char* path) {
    ImportResult result;
    stl_file stl{};
    std::string name(path); // stl_open takes a mutable name
    stl_open(&stl, name.data());
    if (!stl_get_error(&stl)) {
        stl_check_facets_exact(&stl);
        stl_generate_shared_vertices(&stl);
        result.ok = !stl_get_error(&stl);
        result.triangles = stl.stats.number_of_facets;
        result.vertices = stl.stats.shared_vertices;
    }
    stl_close(&stl);
    return result;
}

} // namespace

ComparedReader admeshReader() {
    return {"admesh", "stl_open + stl_check_facets_exact + stl_generate_shared_vertices",
            importWithAdmesh, nullptr};
}

} // namespace stlcompare
