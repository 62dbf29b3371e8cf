#include <znBase/ReferenceCount.h>

#include <atomic>

namespace zn {

namespace {
// Relaxed: the figure is read only when nothing else runs (tests, leak checks).
std::atomic<long> live{0};
} // namespace

ReferenceCount::ReferenceCount() noexcept : refCount(0) {
    live.fetch_add(1, std::memory_order_relaxed);
}

ReferenceCount::ReferenceCount(const ReferenceCount&) noexcept : refCount(0) {
    live.fetch_add(1, std::memory_order_relaxed);
}

ReferenceCount::~ReferenceCount() {
    live.fetch_sub(1, std::memory_order_relaxed);
}

void ReferenceCount::unref() const {
    if (--refCount <= 0)
        delete this;
}

long ReferenceCount::liveObjects() noexcept {
    return live.load(std::memory_order_relaxed);
}

} // namespace zn
