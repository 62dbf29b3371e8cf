/*
 * Sorts the host's message text by thread: the handler looks up the writing thread's `current` at
 * each call, and add() gathers lines there until take() empties them.
 */
#include "ThreadLog.h"

#include <cstdio>
#include <utility>

#include <znBase/AppOutput.h>

namespace stlio::python {

namespace {
thread_local ThreadLog* current = nullptr;
} // namespace

void ThreadLog::install() {
    znOS::AppOutput::getInstance()->message.setHandler([](const char* text) {
        if (ThreadLog* log = current)
            log->add(text);
        else
            std::fputs(text, stderr);
    });
}

// Collectors nest, the newest receiving the text, so they must end in reverse order on their own
// thread.
ThreadLog::ThreadLog() : previous(std::exchange(current, this)) {}

ThreadLog::~ThreadLog() {
    current = previous;
}

void ThreadLog::add(const char* text) {
    // One call may carry several lines, or part of one.
    for (const char* c = text; *c; ++c) {
        // "ab\ncd" stores "ab" and leaves "cd" in `partial` for the next call to continue.
        if (*c == '\n')
            lines.push_back(std::exchange(partial, {}));
        else
            partial.push_back(*c);
    }
}

std::vector<std::string> ThreadLog::take() {
    if (!partial.empty())
        lines.push_back(std::exchange(partial, {}));
    return std::exchange(lines, {});
}

} // namespace stlio::python
