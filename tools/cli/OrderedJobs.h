#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace stlio {

// Runs make(i) for every i below `count` on up to `jobs` threads of its own and hands each
// result on in order of i, as soon as it and every one before it are done: the output is the
// same whatever `jobs`.
//
// A result whose turn has come when it is made, with nothing else being handed on, goes at
// once to emit(i, made) on the thread that made it. One made before its turn is first turned
// into what waits, hold(i, made) (something smaller to keep, such as the result rendered as
// text), and that goes to emitHeld(i, held) when its turn comes. The thread that finishes the
// next result due emits it and any held after it that are ready, one thread at a time, so no
// thread waits to hand results over; emit and emitHeld need no lock of their own. A thread
// takes the next i only while fewer than `window` results are being made or wait, so that the
// results held stay bounded by the window, not by `count`. With one job, or one item,
// everything runs on the calling thread and nothing is held. None of the four may throw (an
// exception on a worker thread ends the process).
template <typename Make, typename Hold, typename Emit, typename EmitHeld>
void runInOrder(std::size_t count, std::size_t jobs, std::size_t window, Make make, Hold hold,
                Emit emit, EmitHeld emitHeld) {
    using Made = std::invoke_result_t<Make&, std::size_t>;
    using Held = std::invoke_result_t<Hold&, std::size_t, Made&&>;
    if (jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            emit(i, make(i));
        return;
    }
    window = std::max(window, jobs);
    std::vector<std::optional<Held>> waiting(window); // held result i at i % window
    std::mutex lock;
    std::condition_variable room; // a result was handed on
    std::size_t taken = 0;        // the items handed to threads
    std::size_t emitted = 0;      // the items handed on
    bool emitting = false;        // a thread is handing results on

    // Hands on the held results that are due, in order, while they are there; the caller is
    // the emitting thread and holds the lock.
    const auto emitWaiting = [&](std::unique_lock<std::mutex>& held) {
        while (emitted < count && waiting[emitted % window]) {
            Held next = std::move(*waiting[emitted % window]);
            waiting[emitted % window].reset();
            const std::size_t at = emitted++;
            room.notify_all();
            held.unlock();
            emitHeld(at, std::move(next));
            held.lock();
        }
        emitting = false;
    };

    const auto worker = [&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            room.wait(held, [&] { return taken >= count || taken < emitted + window; });
            if (taken >= count)
                return;
            const std::size_t i = taken++;
            held.unlock();
            Made made = make(i);
            held.lock();
            if (!emitting && emitted == i) {
                // Its turn: straight on, with no copy made to wait.
                emitting = true;
                ++emitted;
                room.notify_all();
                held.unlock();
                emit(i, std::move(made));
                held.lock();
                emitWaiting(held);
                continue;
            }
            held.unlock();
            Held kept = hold(i, std::move(made));
            held.lock();
            waiting[i % window].emplace(std::move(kept));
            if (emitting)
                continue; // the emitting thread will find it
            emitting = true;
            emitWaiting(held);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::min(jobs, count); ++t)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();
}

} // namespace stlio
