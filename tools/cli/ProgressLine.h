#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace stlio {

// Shows progress on one line of a terminal, rewritten in place with a carriage return, while
// the object lives: first the reading of the file (showReading, from any thread), then what
// the host's algorithms report (znUtil::Progress), which takes the line over for good. Its
// destruction wipes the line and removes the handler.
class ProgressLine {
public:
    explicit ProgressLine(std::FILE* terminal);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` of `total` bytes of the file read in the reader's `pass` over it (from 1);
    // ignored once an algorithm has reported.
    void showReading(long long done, long long total, int pass);

private:
    void show(const char* task, long long done, long long total);
    void showLocked(const char* task, long long done, long long total);

    std::FILE* terminal;
    std::mutex lock; // the reading watcher and the import thread share the line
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
