#pragma once

// The adapters of the comparison, one source file each. The peer adapters exist only in builds
// that found the peer (STLIO_COMPARE_WITH_<PEER> is then defined).

#include "comparedReader.h"

namespace stlcompare {

ComparedReader stlioReader();
ComparedReader wholeFileReader();
#ifdef STLIO_COMPARE_WITH_OCCT
ComparedReader occtReader();
#endif
#ifdef STLIO_COMPARE_WITH_ADMESH
ComparedReader admeshReader();
#endif
#ifdef STLIO_COMPARE_WITH_ASSIMP
ComparedReader assimpReader();
#endif

} // namespace stlcompare
