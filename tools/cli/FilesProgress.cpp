/*
 * Keeps one count line current on a terminal, with shown recording whether there is a line for
 * wipe() to erase.
 */
#include "FilesProgress.h"

#include <fmt/format.h>

namespace stlio {

void FilesProgress::show(std::size_t done) {
    // The final count is never drawn: at 5000 of 5000 this returns at once.
    if (!terminal || done >= total)
        return;
    fmt::print(terminal, "\r\033[K  {} of {} files", done, total);
    std::fflush(terminal);
    shown = true;
}

void FilesProgress::wipe() {
    if (!shown)
        return;
    std::fputs("\r\033[K", terminal);
    std::fflush(terminal);
    shown = false;
}

} // namespace stlio
