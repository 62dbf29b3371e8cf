#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include <znBase/ReferenceCount.h>

namespace zn {

// A counted handle: holds one pointer to an object derived from ReferenceCount, or null.
// Making a handle from a pointer or copying one adds 1 to the object's count; dropping it
// gives that reference up. T may reach ReferenceCount through a virtual base.
// Threads: counts change by plain increments, so an object and every handle to it belong to one
// thread at a time; hand a whole model to another thread only when this one is done with it.
template <class T>
class Reference {
public:
    Reference() noexcept : ptr(nullptr) {}
    Reference(std::nullptr_t) noexcept : ptr(nullptr) {}
    Reference(T* object) noexcept : ptr(object) { take(ptr); }
    Reference(const Reference& other) noexcept : ptr(other.ptr) { take(ptr); }
    Reference(Reference&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Reference(const Reference<U>& other) noexcept : ptr(other.get()) {
        take(ptr);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Reference(Reference<U>&& other) noexcept : ptr(other.release()) {}

    ~Reference() { drop(ptr); }

    // Takes the new object before releasing the old, so assigning a handle to itself, or to
    // an object that only the old one keeps alive, is safe.
    Reference& operator=(const Reference& other) { return reset(other.ptr); }
    Reference& operator=(Reference&& other) {
        if (this != &other) {
            T* old = ptr;
            ptr = other.ptr;
            other.ptr = nullptr;
            drop(old);
        }
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Reference& operator=(const Reference<U>& other) {
        return reset(other.get());
    }
    Reference& operator=(T* object) { return reset(object); }
    Reference& operator=(std::nullptr_t) { return reset(nullptr); }

    T* get() const noexcept { return ptr; }
    T* operator->() const noexcept { return ptr; }
    T& operator*() const noexcept { return *ptr; }
    explicit operator bool() const noexcept { return ptr != nullptr; }
    bool isNull() const noexcept { return ptr == nullptr; }

    // Hands the pointer over without touching its count; the handle becomes null.
    T* release() noexcept { return std::exchange(ptr, nullptr); }

    template <class U>
    bool operator==(const Reference<U>& other) const noexcept {
        return ptr == other.get();
    }
    bool operator==(const T* object) const noexcept { return ptr == object; }
    bool operator==(std::nullptr_t) const noexcept { return ptr == nullptr; }

private:
    static void take(T* object) noexcept {
        if (object)
            ++static_cast<const ReferenceCount*>(object)->refCount;
    }
    static void drop(T* object) {
        if (object)
            static_cast<const ReferenceCount*>(object)->unref();
    }
    Reference& reset(T* object) {
        take(object);
        T* old = ptr;
        ptr = object;
        drop(old);
        return *this;
    }

    T* ptr;
};

} // namespace zn
