#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace stlio {

// Runs work(i) for every i below `count` on up to `jobs` threads of its own and hands each
// result to emit(i, result) in order of i, as soon as it and every one before it are done: the
// output is the same whatever `jobs`. The thread that finishes the next result due emits it and
// any after it that are ready, one thread at a time, so no thread waits to hand results over;
// emit needs no lock of its own. A thread takes the next i only while fewer than `window`
// results wait for emit, so that the results held stay bounded by the window, not by `count`.
// With one job, or one item, everything runs on the calling thread. `work` and `emit` must not
// throw (an exception on a worker thread ends the process).
template <typename Result, typename Work, typename Emit>
void runInOrder(std::size_t count, std::size_t jobs, std::size_t window, Work work, Emit emit) {
    if (jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            emit(i, work(i));
        return;
    }
    window = std::max(window, jobs);
    std::vector<std::optional<Result>> waiting(window); // result i at i % window
    std::mutex lock;
    std::condition_variable room; // a result was emitted
    std::size_t taken = 0;        // the items handed to threads
    std::size_t emitted = 0;      // the items handed to emit
    bool emitting = false;        // a thread is emitting

    const auto worker = [&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            room.wait(held, [&] { return taken >= count || taken < emitted + window; });
            if (taken >= count)
                return;
            const std::size_t i = taken++;
            held.unlock();
            Result result = work(i);
            held.lock();
            waiting[i % window].emplace(std::move(result));
            if (emitting)
                continue; // the emitting thread will find it
            emitting = true;
            while (emitted < count && waiting[emitted % window]) {
                Result next = std::move(*waiting[emitted % window]);
                waiting[emitted % window].reset();
                const std::size_t at = emitted++;
                room.notify_all();
                held.unlock();
                emit(at, std::move(next));
                held.lock();
            }
            emitting = false;
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::min(jobs, count); ++t)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace stlio
