#pragma once

// A process-wide handler that any thread may replace while others call it, with no lock on
// either side: callers never wait, and a replaced handler is destroyed once the last call that
// took it has returned (on whichever thread that is).
//
// The slot is one atomic word: the handler's address in the low 48 bits and, in the high 16
// bits, its references held through the slot: one for the slot itself, one for each call that
// took the handler and has not yet given it back. A replacement moves the calls' figure into
// the handler's own count, and whoever brings that count to zero deletes it (split reference
// counting). The count may dip below zero while calls end before the replacement has moved
// their figure over; only the step that reaches zero frees.

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <utility>

namespace zn::detail {

template <class Function>
class SharedHandler {
public:
    constexpr SharedHandler() = default;
    ~SharedHandler() { set(Function{}); }
    SharedHandler(const SharedHandler&) = delete;
    SharedHandler& operator=(const SharedHandler&) = delete;

    // Installs `function` (an empty one leaves the slot empty); the previous handler goes as
    // soon as no call holds it.
    void set(Function function) {
        Node* node = function ? new Node{std::move(function)} : nullptr;
        const auto address = reinterpret_cast<std::uintptr_t>(node);
        if (address & countMask) { // a user space beyond 48 address bits
            delete node;
            throw std::bad_alloc();
        }
        const std::uint64_t before = slot.exchange(address | (node ? oneCall : 0));
        if (Node* old = nodeOf(before)) {
            // The slot's own reference goes; the calls counted in the word move to the node.
            const long moved = static_cast<long>(callsOf(before)) - 1;
            if (old->count.fetch_add(moved) == -moved)
                delete old;
        }
    }

    bool installed() const noexcept { return nodeOf(slot.load(std::memory_order_relaxed)); }

    // Calls the installed handler with `args`; false when none is installed. The handler may
    // throw, and may replace itself.
    template <class... Args>
    bool call(Args&&... args) const {
        Node* node = take();
        if (!node)
            return false;
        struct GiveBack {
            const SharedHandler& owner;
            Node* node;
            ~GiveBack() { owner.giveBack(node); }
        } holding{*this, node};
        node->function(std::forward<Args>(args)...);
        return true;
    }

private:
    struct Node {
        Function function;
        std::atomic<long> count{0}; // references beyond those counted in the slot word
    };

    static constexpr int addressBits = 48;
    static constexpr std::uint64_t oneCall = std::uint64_t{1} << addressBits;
    static constexpr std::uint64_t countMask = ~(oneCall - 1);
    static_assert(sizeof(void*) == sizeof(std::uint64_t));

    static Node* nodeOf(std::uint64_t word) noexcept {
        return reinterpret_cast<Node*>(static_cast<std::uintptr_t>(word & ~countMask));
    }
    static std::uint64_t callsOf(std::uint64_t word) noexcept { return word >> addressBits; }

    Node* take() const noexcept {
        std::uint64_t word = slot.load();
        for (;;) {
            if (!nodeOf(word))
                return nullptr;
            if ((word & countMask) == countMask) { // 65535 calls at once: wait for one to end
                std::this_thread::yield();
                word = slot.load();
                continue;
            }
            if (slot.compare_exchange_weak(word, word + oneCall))
                return nodeOf(word);
        }
    }

    void giveBack(Node* node) const noexcept {
        std::uint64_t word = slot.load();
        while (nodeOf(word) == node) {
            if (slot.compare_exchange_weak(word, word - oneCall))
                return;
        }
        // Replaced meanwhile: the replacement moved this call's reference into the node.
        if (node->count.fetch_sub(1) == 1)
            delete node;
    }

    mutable std::atomic<std::uint64_t> slot{0};
};

} // namespace zn::detail
