/*
 * Draws a single status line that is overwritten in place, and answers whether streams are
 * terminals. showReading() and show() both end in showFigure(), which remembers the last task and
 * percentage to avoid needless redraws. The first show() shuts out later reading figures, so the
 * line cannot jump back to them.
 */
#include "ProgressLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace stlio {

ProgressLine::ProgressLine(std::FILE* terminal) : terminal(terminal) {}

ProgressLine::~ProgressLine() {
    if (shown) {
        // Back to the line's start, and clear to its end.
        std::fputs("\r\033[K", terminal);
        std::fflush(terminal);
    }
}

void ProgressLine::showReading(long long done, long long total, int pass) {
    if (algorithmsStarted)
        return;
    const std::string task = pass > 1 ? fmt::format("reading, pass {}", pass) : "reading";
    showFigure(task.c_str(), done, total);
}

void ProgressLine::show(const char* task, long long done, long long total) {
    algorithmsStarted = true;
    showFigure(task, done, total);
}

// The percentage is clamped and rounded down: 2999 of 3000 gives 99, and 120 of 100 gives 100. A
// total of zero or less gives -1, which selects the form with a bare count.
void ProgressLine::showFigure(const char* task, long long done, long long total) {
    // Rewrite only when the figure changes: the algorithms may report far more often.
    const int percent = total > 0 ? static_cast<int>(100 *
                                                     (done < 0       ? 0
                                                      : done > total ? total
                                                                     : done) /
                                                     total)
                                  : -1;
    // A null task becomes an empty name, since comparing or assigning a std::string from null is
    // undefined.
    const char* name = task ? task : "";
    if (shown && percent == lastPercent && lastTask == name)
        return;
    lastTask = name;
    lastPercent = percent;
    if (percent >= 0)
        fmt::print(terminal, "\r\033[K  {} {:3d}%", name, percent);
    else
        fmt::print(terminal, "\r\033[K  {} {}", name, done);
    std::fflush(terminal);
    shown = true;
}

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

bool shareTerminal(std::FILE* a, std::FILE* b) {
    struct stat first {
    }, second{};
    // st_rdev names the terminal device itself, so streams opened separately on it still match. It
    // is compared only once both are known to be terminals and both fstat() calls have succeeded.
    return isTerminal(a) && isTerminal(b) && ::fstat(::fileno(a), &first) == 0 &&
           ::fstat(::fileno(b), &second) == 0 && first.st_rdev == second.st_rdev;
}

} // namespace stlio
