#pragma once

#include <cstddef>
#include <string>

namespace znString {

enum Encoding { UTF8 = 0 };

// The host's wide character string. Conversion to and from UTF-8 round-trips any byte text:
// bytes that are not valid UTF-8 (a file name in a legacy encoding) are kept as the code points
// U+DC80 to U+DCFF and turned back into the same bytes, so such a path still opens.
// Threads: distinct strings are independent, but one string belongs to one thread at a time:
// asMultibyte() is const yet fills a cache inside the string.
class IString {
public:
    IString() = default;
    IString(const wchar_t* text) : data(text ? text : L"") {}
    // From UTF-8 text, as a host gets it from a command line or a file.
    explicit IString(const char* utf8);
    IString(const IString& other) : data(other.data) {}
    IString(IString&& other) noexcept : data(std::move(other.data)) {}
    IString& operator=(const IString& other);
    IString& operator=(IString&& other) noexcept;
    virtual ~IString() = default;

    static IString fromUTF8(const char* utf8, std::size_t length);

    // Appends a wide text in place; a null pointer appends nothing.
    IString& append(const wchar_t* text);
    IString& append(const IString& text);

    bool isEmpty() const noexcept { return data.empty(); }
    std::size_t length() const noexcept { return data.size(); }
    const wchar_t* c_str() const noexcept { return data.c_str(); }
    const std::wstring& str() const noexcept { return data; }

    // A zero-terminated multibyte form (encoding 0: UTF-8). The pointer stays valid until the
    // string is changed or destroyed. `lossy`, when given, is set when a character could not be
    // represented (never, for UTF-8).
    const char* asMultibyte(Encoding encoding = UTF8, bool* lossy = nullptr) const;

    bool operator==(const IString& other) const noexcept { return data == other.data; }
    bool operator==(const wchar_t* other) const { return data == (other ? other : L""); }

private:
    std::wstring data;
    mutable std::string multibyte;
};

} // namespace znString
