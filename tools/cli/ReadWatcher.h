#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace stlio {

class ProgressLine;

// Watches, from a thread of its own, how far this process has read the file at `path`: the
// position of the descriptor that has it open, from /proc/self/fdinfo. Shows it on `line` at
// once (from the first byte) and then every few tenths of a second until destroyed. The
// importer needs no part in it: any reader of the file moves that position.
class ReadWatcher {
public:
    ReadWatcher(const std::string& path, long long size, ProgressLine& line);
    ~ReadWatcher();
    ReadWatcher(const ReadWatcher&) = delete;
    ReadWatcher& operator=(const ReadWatcher&) = delete;

private:
    void watch();
    long long position(); // -1 while no descriptor has the file open

    std::string target; // the canonical path, as /proc/self/fd links name it
    long long size;
    ProgressLine& line;
    int descriptor = -1; // the one found open on the file
    long long last = 0;  // the position last seen
    int pass = 1;        // passes over the file, counted at each rewind
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};

} // namespace stlio
