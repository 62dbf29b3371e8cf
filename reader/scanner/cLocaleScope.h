#pragma once

#include <clocale>
#include <locale.h>

namespace znTranslatorStl {

// Switches the calling thread to the "C" locale while it lives, so that numbers in a file read
// the same whatever locale the host chose (a decimal comma would cut "0.5" to 0). Other threads
// and the process locale are untouched. When the locale cannot be made, nothing changes.
class CLocaleScope {
public:
    CLocaleScope() : cLocale(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (cLocale)
            previous = ::uselocale(cLocale);
    }
    ~CLocaleScope() {
        if (cLocale) {
            ::uselocale(previous);
            ::freelocale(cLocale);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t cLocale;
    locale_t previous = static_cast<locale_t>(0);
};

} // namespace znTranslatorStl
