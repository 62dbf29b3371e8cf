#pragma once

#include <cstdio>
#include <string>

namespace stlio {

// Shows the progress that the host's algorithms report (znUtil::Progress) on one line of a
// terminal, rewritten in place with a carriage return, while the object lives. Its destruction
// wipes the line and removes the handler.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void show(const char* task, long long done, long long total);

    std::FILE* terminal;
    int lastPercent = -1;
    std::string lastTask;
    bool shown = false;
};

// True when `stream` is a terminal: the only place a progress line belongs.
bool isTerminal(std::FILE* stream);

} // namespace stlio
