#pragma once

namespace stlio {

// The exit statuses of stlio. With several files the highest status of any file is the result.
enum ExitStatus : int {
    kExitComplete = 0,  // every file gave a complete model
    kExitNotOpened = 1, // a file could not be opened or classified as STL
    kExitMalformed = 2, // a file's data was malformed: the model has no product
    kExitInternal = 3,  // the import failed inside the library (out of memory, host error)
    kExitUsage = 64,    // the command line was wrong (as sysexits' EX_USAGE)
};

} // namespace stlio
