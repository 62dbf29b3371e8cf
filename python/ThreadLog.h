#pragma once

#include <string>
#include <vector>

namespace stlio::python {

// The importer's log lines of the imports on this thread, while one of these lives on it.
// The host's message stream is one per process; install() gives it a handler, once, that hands
// each text to the collector of the thread that wrote it (the importer writes on its caller's
// thread), so imports on several threads keep their lines apart. Text written on a thread
// without a collector goes to standard error, as without a handler.
class ThreadLog {
public:
    static void install();

    ThreadLog();
    ~ThreadLog();
    ThreadLog(const ThreadLog&) = delete;
    ThreadLog& operator=(const ThreadLog&) = delete;

    // The lines so far, without their line breaks; a last text without one counts as a line.
    std::vector<std::string> take();

private:
    void add(const char* text);

    ThreadLog* previous;
    std::vector<std::string> lines;
    std::string partial;
};

} // namespace stlio::python
