// stlio_make_sphere: writes the UV-sphere test surface as a binary STL file or as an ASCII one
// with the numbers in one of the forms exporters write.

#include <cstdio>
#include <cstdlib>

#include "uvSphereSTL.h"

int main(int argc, char** argv) {
    stlbench::StlForm form = stlbench::StlForm::binary;
    if (argc < 3 || argc > 4 || (argc == 4 && !stlbench::stlFormNamed(argv[3], form))) {
        std::fprintf(stderr, "usage: %s FACETS OUTPUT.stl [binary|g9|e|f]\n", argv[0]);
        std::fprintf(stderr, "  g9, e, f: ASCII numbers written as %%.9g, %%e or %%f\n");
        return 2;
    }
    const long long facets = std::atoll(argv[1]);
    const stlbench::UvSphere sphere = stlbench::uvSphereForFacets(facets);
    if (!stlbench::writeUvSphereSTL(argv[2], sphere, form)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    std::printf("%s: %s STL, %lld facets (%d segments x %d bands), %lld distinct positions\n",
                argv[2], stlbench::stlFormName(form), static_cast<long long>(sphere.facets()),
                sphere.segments, sphere.bands, static_cast<long long>(sphere.positions()));
    return 0;
}
