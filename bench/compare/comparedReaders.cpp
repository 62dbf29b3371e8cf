/*
 * Assembles the list of readers from what the build defines, and notes for each absent peer the
 * package that would supply it.
 */
#include "readers.h"

namespace stlcompare {

std::vector<ComparedReader> comparedReaders([[maybe_unused]] std::vector<const char*>& skipped) {
    // libSTLIO must stay first: compareFile takes the front row as the reference for its ratios.
    std::vector<ComparedReader> readers{stlioReader(), wholeFileReader()};
#ifdef STLIO_COMPARE_WITH_OCCT
    readers.push_back(occtReader());
#else
    skipped.push_back("Open CASCADE: skipped, not installed (libocct-data-exchange-dev)");
#endif
#ifdef STLIO_COMPARE_WITH_ADMESH
    readers.push_back(admeshReader());
#else
    skipped.push_back("admesh: skipped, not installed (libadmesh-dev)");
#endif
#ifdef STLIO_COMPARE_WITH_ASSIMP
    readers.push_back(assimpReader());
#else
    skipped.push_back("assimp: skipped, not installed (libassimp-dev)");
#endif
    return readers;
}

} // namespace stlcompare
