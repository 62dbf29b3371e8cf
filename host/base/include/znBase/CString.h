#pragma once

#include <cstddef>
#include <string>

namespace znString {

// The host's narrow character string: a zero-terminated byte text with value semantics.
// Threads: distinct strings are independent; one string may be read from several threads at
// once but changed only while no other thread uses it.
class CString {
public:
    CString() = default;
    CString(const char* text) : data(text ? text : "") {}
    CString(const char* text, std::size_t length) : data(text ? text : "", text ? length : 0) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    virtual ~CString() = default;

    const char* c_str() const noexcept { return data.c_str(); }
    operator const char*() const noexcept { return data.c_str(); }
    std::size_t length() const noexcept { return data.size(); }
    bool isEmpty() const noexcept { return data.empty(); }

    // Removes trailing spaces (the character ' ' only) in place.
    void rstripSpaces();

    bool operator==(const CString& other) const noexcept { return data == other.data; }
    bool operator==(const char* other) const { return data == (other ? other : ""); }

private:
    std::string data;
};

} // namespace znString
