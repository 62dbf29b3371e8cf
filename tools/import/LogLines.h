#pragma once

#include <string>
#include <vector>

namespace stlio {

// Keeps, while it lives, what the library writes to the host's message stream from the thread
// that made it, as whole lines without their line breaks. The stream is the process's: one
// handler, installed by every LogLines, hands each text to the collector of the thread that
// writes it, so that imports running at once on several threads each keep their own lines.
// The handler stays: text from a thread with no collector goes to standard error, as with none.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // The lines so far; a last text without a line break counts as a line.
    std::vector<std::string> take();

private:
    static void route(const char* text);
    void add(const char* text);

    LogLines* outer; // the thread's collector before this one, restored after it
    std::vector<std::string> lines;
    std::string partial;
};

} // namespace stlio
