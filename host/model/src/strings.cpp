/*
 * Holds model text as shared string objects and joins names with an underscore.
 */
#include <znModelDefn/strings.h>

namespace znModelDefn {

shared_istring::shared_istring(const char* utf8) : value(utf8 ? utf8 : "") {}
shared_istring::shared_istring(const znString::IString& text) : value(text) {}
shared_istring::~shared_istring() = default;

const char* shared_istring::asUTF8() const {
    // The member keeps the converted bytes alive after the return; the next call on the same
    // object replaces them, so earlier pointers must not be used after it.
    utf8 = value.asMultibyte(znString::UTF8, nullptr);
    return utf8.c_str();
}

// Works on a copy, leaving `first` unchanged: "part" and "geom_set" give "part_geom_set", while a
// null or empty `second` adds no underscore either.
znString::IString shared_istring::append_(const znString::IString& first, const char* second) {
    znString::IString joined(first);
    if (second && *second) {
        joined.append(L"_");
        joined.append(znString::IString(second));
    }
    return joined;
}

shared_cstring::shared_cstring(const char* text) : value(text) {}
shared_cstring::shared_cstring(const znString::CString& text) : value(text) {}
shared_cstring::~shared_cstring() = default;

} // namespace znModelDefn
