// stlio_make_sphere: writes the UV-sphere test surface as a binary or ASCII STL file.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "uvSphereSTL.h"

// Exits with 2 on wrong usage, 1 when the file cannot be written and 0 on success. The third
// argument is compared only when argc is 4, so argv[3] exists.
int main(int argc, char** argv) {
    if (argc < 3 || (argc == 4 && std::strcmp(argv[3], "--ascii") != 0) || argc > 4) {
        std::fprintf(stderr, "usage: %s FACETS OUTPUT.stl [--ascii]\n", argv[0]);
        return 2;
    }
    const long long facets = std::atoll(argv[1]);
    const stlbench::UvSphere sphere = stlbench::uvSphereForFacets(facets);
    const bool ascii = argc == 4;
    if (!stlbench::writeUvSphereSTL(argv[2], sphere, ascii)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    // The counts come from the sphere built, not from the argument, since an odd request is
    // rounded down.
    std::printf("%s: %s STL, %lld facets (%d segments x %d bands), %lld distinct positions\n",
                argv[2], ascii ? "ASCII" : "binary", static_cast<long long>(sphere.facets()),
                sphere.segments, sphere.bands, static_cast<long long>(sphere.positions()));
    return 0;
}
