/*
 * Follows a file's reading from outside the reader by polling Linux's /proc for the offset of the
 * open descriptor. The constructor draws the first figure and starts the thread, which then loops
 * in watch() and asks position() on each round. The destructor stops and joins that thread, so the
 * line must outlive the watcher.
 */
#include "ReadWatcher.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "ProgressLine.h"

namespace stlio {

namespace fs = std::filesystem;

ReadWatcher::ReadWatcher(const std::string& path, long long size, ProgressLine& line)
    : size(size), line(line) {
    std::error_code ignored;
    target = fs::canonical(path, ignored).string();
    line.showReading(0, size, 1);
    // Started last, because the thread reads target without taking the lock.
    thread = std::thread([this] { watch(); });
}

ReadWatcher::~ReadWatcher() {
    {
        // Set under the lock, so the change cannot fall between the thread's test of stopping and
        // its sleep, where the wake-up would be lost.
        const std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

long long ReadWatcher::position() {
    std::error_code error;
    // The cached number is checked on each call, which spares a scan of all descriptors while it
    // still holds.
    if (descriptor >= 0 &&
        fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string() != target)
        descriptor = -1; // closed, and the number taken for another file
    if (descriptor < 0) {
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
            std::error_code linkError;
            if (fs::read_symlink(entry.path(), linkError).string() == target) {
                descriptor = std::stoi(entry.path().filename().string());
                break;
            }
        }
        if (descriptor < 0)
            return -1;
    }
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(descriptor));
    // The entries are read as pairs of a key and a number until the offset turns up.
    for (std::string key; info >> key;) {
        long long value = 0;
        info >> value;
        if (key == "pos:")
            return value;
    }
    return -1;
}

void ReadWatcher::watch() {
    using namespace std::chrono_literals;
    std::unique_lock<std::mutex> held(lock);
    while (!wake.wait_for(held, 100ms, [this] { return stopping; })) {
        const long long done = position();
        if (done < 0)
            continue;
        // A reader that counts first and reads after rewinds: each pass gets its own figure.
        if (done < last)
            ++pass;
        // Offsets of 900 and then 100 move pass from 1 to 2.
        last = done;
        line.showReading(done, size, pass);
    }
}

} // namespace stlio
