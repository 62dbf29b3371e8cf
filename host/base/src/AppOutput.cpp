#include <znBase/AppOutput.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>
#include <string>

#include "SharedHandler.h"

namespace znOS {

class AppOutputStream::HandlerSlot : public zn::detail::SharedHandler<Handler> {};

namespace {

// Puts the calling thread in the "C" locale while it lives, so that %f writes a decimal point
// whatever locale the host chose; other threads and the process locale are untouched. The "C"
// locale object is made once and lives as long as the process.
class CNumbers {
public:
    CNumbers() : previous(cLocale() ? ::uselocale(cLocale()) : static_cast<locale_t>(0)) {}
    ~CNumbers() {
        if (previous)
            ::uselocale(previous);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    static locale_t cLocale() {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return c;
    }
    locale_t previous;
};

// The text of one call: formatted into a stack buffer, or on the heap when it is longer.
class FormattedText {
public:
    FormattedText(const char* format, va_list args) {
        CNumbers numbers;
        va_list again;
        va_copy(again, args);
        const int needed = std::vsnprintf(small, sizeof small, format, args);
        if (needed < 0) {
            text = nullptr;
        } else if (static_cast<std::size_t>(needed) >= sizeof small) {
            large.resize(static_cast<std::size_t>(needed) + 1);
            std::vsnprintf(large.data(), large.size(), format, again);
            large.resize(static_cast<std::size_t>(needed));
            text = large.c_str();
        }
        va_end(again);
    }
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;

    // Null when the format could not be applied.
    const char* get() const noexcept { return text; }

private:
    char small[512];
    std::string large;
    const char* text = small;
};

} // namespace

AppOutputStream::AppOutputStream() : slot(std::make_unique<HandlerSlot>()) {}

AppOutputStream::~AppOutputStream() = default;

void AppOutputStream::operator()(const char* format, ...) const {
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const FormattedText formatted(format, args);
    va_end(args);
    const char* text = formatted.get();
    if (!text)
        return;
    if (!slot->call(text))
        std::fputs(text, stderr);
}

void AppOutputStream::setHandler(Handler h) {
    slot->set(std::move(h));
}

AppOutput* AppOutput::getInstance() {
    static AppOutput instance;
    return &instance;
}

} // namespace znOS
