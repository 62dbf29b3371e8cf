#pragma once

// Base of every counted host object. Threads: the count is a plain int, so a counted object
// belongs to one thread at a time; liveObjects() is safe from any thread.

namespace zn {

class ReferenceCount {
public:
    // A new object starts with no references; the first Reference<T> made from it adds one.
    ReferenceCount() noexcept;
    // A copied object is a new object: it gets a fresh count of its own.
    ReferenceCount(const ReferenceCount& other) noexcept;
    // Assignment copies an object's value, never its count.
    ReferenceCount& operator=(const ReferenceCount&) noexcept { return *this; }
    virtual ~ReferenceCount();

    // Adds one reference. Reference<T> does this directly on `refCount`; the call exists for
    // hosts that hold raw pointers.
    void ref() const noexcept { ++refCount; }
    // Gives up one reference; the last one destroys the object through its virtual destructor.
    void unref() const;
    int getRefCount() const noexcept { return refCount; }

    // Number of counted objects alive in the process: a host's check for leaks and growth.
    static long liveObjects() noexcept;

    // Plain int, deliberately not atomic: a counted object belongs to one thread at a time.
    mutable int refCount;
};

} // namespace zn
