#pragma once

#include <string>

#include <znBase/CString.h>
#include <znBase/IString.h>
#include <znModelDefn/entity.h>

namespace znModelDefn {

// Threads: as every entity (entity.h); asUTF8() is const yet fills a cache inside the text.

// A counted wide text.
class shared_istring : public entity {
public:
    explicit shared_istring(const char* utf8);
    explicit shared_istring(const znString::IString& text);
    ~shared_istring() override;

    const znString::IString& asString() const noexcept { return value; }
    // The text as UTF-8; valid while the entity lives.
    const char* asUTF8() const;

    // A new text: `first`, an underscore, then `second` ("bracket" and "geom_set" give
    // "bracket_geom_set"). A null or empty `second` gives `first` alone.
    static znString::IString append_(const znString::IString& first, const char* second);

    const char* getClassName() const override { return "shared_istring"; }

private:
    znString::IString value;
    mutable std::string utf8;
};

// A counted narrow text.
class shared_cstring : public entity {
public:
    explicit shared_cstring(const char* text);
    explicit shared_cstring(const znString::CString& text);
    ~shared_cstring() override;

    const znString::CString& asString() const noexcept { return value; }
    const char* c_str() const noexcept { return value.c_str(); }

    const char* getClassName() const override { return "shared_cstring"; }

private:
    znString::CString value;
};

// A name.
class label : public shared_istring {
public:
    explicit label(const char* utf8) : shared_istring(utf8) {}
    explicit label(const znString::IString& text) : shared_istring(text) {}
    const char* getClassName() const override { return "label"; }
};

// A descriptive text.
class text : public shared_istring {
public:
    explicit text(const char* utf8) : shared_istring(utf8) {}
    explicit text(const znString::IString& value) : shared_istring(value) {}
    const char* getClassName() const override { return "text"; }
};

// An identifier.
class identifier : public shared_cstring {
public:
    explicit identifier(const char* value) : shared_cstring(value) {}
    explicit identifier(const znString::CString& value) : shared_cstring(value) {}
    const char* getClassName() const override { return "identifier"; }
};

} // namespace znModelDefn
