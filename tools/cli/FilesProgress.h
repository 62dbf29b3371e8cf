#pragma once

#include <cstddef>
#include <cstdio>

namespace stlio {

// "  12 of 5000 files" on one line of a terminal, rewritten in place as files are done, and
// wiped before anything else is written there. A null terminal shows nothing.
class FilesProgress {
public:
    FilesProgress(std::FILE* terminal, std::size_t total) : terminal(terminal), total(total) {}

    void show(std::size_t done);
    void wipe();

private:
    std::FILE* terminal;
    std::size_t total;
    bool shown = false;
};

} // namespace stlio
