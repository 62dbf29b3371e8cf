#pragma once

#include <cstdio>
#include <string>

namespace stlio {

// Shows progress on one line of a terminal, rewritten in place with a carriage return, while
// the object lives: first the reading of the file, then what the host's algorithms report,
// which takes the line over for good. Its destruction wipes the line.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` of `total` bytes of the file read in the reader's `pass` over it (from 1);
    // ignored once an algorithm has reported.
    void showReading(long long done, long long total, int pass);
    // `done` of `total` units of an algorithm's `task` ("merge vertices").
    void show(const char* task, long long done, long long total);

private:
    void showFigure(const char* task, long long done, long long total);

    std::FILE* terminal;
    int lastPercent = -1;
    std::string lastTask;
    bool shown = false;
    bool algorithmsStarted = false;
};

// True when `stream` is a terminal: the only place a progress line belongs.
bool isTerminal(std::FILE* stream);

// Both streams write to one terminal, where a person sees them as one.
bool shareTerminal(std::FILE* a, std::FILE* b);

} // namespace stlio
