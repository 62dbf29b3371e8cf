#pragma once

#include <cstddef>
#include <vector>

namespace zn {

// The host's list of values, in insertion order. Threads: a plain container, unguarded: one
// list may be read from several threads at once but changed only while no other thread uses it.
template <class T>
class list {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    list() = default;

    void append(const T& value) { items.push_back(value); }
    std::size_t size() const noexcept { return items.size(); }
    bool isEmpty() const noexcept { return items.empty(); }
    const T& operator[](std::size_t i) const { return items[i]; }
    const_iterator begin() const noexcept { return items.begin(); }
    const_iterator end() const noexcept { return items.end(); }
    void clear() noexcept { items.clear(); }

private:
    std::vector<T> items;
};

} // namespace zn
