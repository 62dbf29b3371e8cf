// stlio_make_clouds: writes the dense-cloud surface (DenseClouds.h) as a binary STL file.

#include <cstdio>
#include <cstdlib>

#include "DenseClouds.h"

// Builds a lattice description from the arguments, rejects an unusable size before the output is
// written, then hands it to the writer; exit status 2 means bad arguments, 1 a failed write.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SIDE SPACING OUTPUT.stl\n", argv[0]);
        std::fprintf(stderr, "  SIDE^3 facets; corners SPACING apart in each cloud (1.2e-5:\n"
                             "  none merge at the default tolerance)\n");
        return 2;
    }
    stlbench::DenseClouds clouds;
    clouds.side = std::atoi(argv[1]);
    clouds.spacing = std::strtof(argv[2], nullptr);
    // atoi gives 0 for text without a number, which lands here too. 887^3 is 697,864,103, while
    // 888^3 is 700,227,072 and exceeds the limit.
    if (clouds.side <= 0 || clouds.facets() > 700000000) {
        std::fprintf(stderr, "%s: SIDE must be 1 to 887\n", argv[0]);
        return 2;
    }
    if (!stlbench::writeDenseCloudSTL(argv[3], clouds)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[3]);
        return 1;
    }
    std::printf("%s: binary STL, %lld facets, lattice %d^3 spaced %g\n", argv[3],
                static_cast<long long>(clouds.facets()), clouds.side, double(clouds.spacing));
    return 0;
}
