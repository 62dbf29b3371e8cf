#pragma once

// The library is built with hidden symbols; what carries STLIO_EXPORT is its interface.
#if defined(STLIO_BUILDING)
#define STLIO_EXPORT __attribute__((visibility("default")))
#else
#define STLIO_EXPORT
#endif
