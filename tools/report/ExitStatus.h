#pragma once

namespace stlio {

// The exit statuses of stlio. With several files the highest status of any file is the result.
enum ExitStatus : int {
    exitComplete = 0,  // every file gave a complete model
    exitNotOpened = 1, // a file could not be opened or classified as STL
    exitMalformed = 2, // a file's data was malformed: the model has no product
    // The importer could not hold the file (its counts exceed an int, memory ran out) or
    // failed inside the library (an exception from the host): not a fault of the file's data.
    exitInternal = 3,
    exitUsage = 64, // the command line was wrong (as sysexits' EX_USAGE)
};

} // namespace stlio
