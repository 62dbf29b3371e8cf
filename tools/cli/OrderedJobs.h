#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace stlio {

// Runs work(i) for every i below `count` on up to `jobs` threads of its own and hands each
// result to emit(i, result) on the calling thread in order of i, as soon as it and every one
// before it are done: the output is the same whatever `jobs`. A thread takes the next i only
// while fewer than `window` results wait for emit, so that the results held stay bounded by the
// window, not by `count`. With one job, or one item, everything runs on the calling thread.
// `work` must not throw (an exception on a worker thread ends the process).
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
    std::condition_variable done; // a result is in
    std::condition_variable room; // a result went to emit
    std::size_t taken = 0;        // the items handed to threads
    std::size_t emitted = 0;      // the items handed to emit

    const auto worker = [&] {
        for (;;) {
            std::unique_lock<std::mutex> held(lock);
            room.wait(held, [&] { return taken >= count || taken < emitted + window; });
            if (taken >= count)
                return;
            const std::size_t i = taken++;
            held.unlock();
            Result result = work(i);
            held.lock();
            waiting[i % window].emplace(std::move(result));
            done.notify_one();
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::min(jobs, count); ++t)
        threads.emplace_back(worker);
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock<std::mutex> held(lock);
        done.wait(held, [&] { return waiting[i % window].has_value(); });
        Result result = std::move(*waiting[i % window]);
        waiting[i % window].reset();
        emitted = i + 1;
        room.notify_all();
        held.unlock();
        emit(i, std::move(result));
    }
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace stlio
