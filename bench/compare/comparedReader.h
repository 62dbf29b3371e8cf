#pragma once

// One STL reader of the side-by-side comparison: its import call with vertex merging, and what
// it made of the file.

#include <cstdint>
#include <vector>

namespace stlcompare {

struct ImportResult {
    bool ok = false;
    std::int64_t triangles = -1; // -1: the reader does not tell
    std::int64_t vertices = -1;  // distinct vertices after merging; -1: the reader does not tell
};

struct ComparedReader {
    const char* name;
    const char* call; // the timed import call, printed under the table
    // The timed import of one file; everything it made is released before it returns.
    ImportResult (*import)(const char* path);
    // An untimed import that reports the counts, for readers whose timed call cannot; or null.
    ImportResult (*count)(const char* path);
    // A peer reader, which the goals compare against; libSTLIO and the baseline are not.
    bool peer = true;
};

// The readers of this build: libSTLIO and the whole-file baseline always, each peer only when
// its development package was found at configure time. `skipped` receives a line for each peer
// that was not.
std::vector<ComparedReader> comparedReaders(std::vector<const char*>& skipped);

} // namespace stlcompare
