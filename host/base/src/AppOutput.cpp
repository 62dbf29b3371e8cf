#include <znBase/AppOutput.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace znOS {

void AppOutputStream::operator()(const char* format, ...) const {
    if (!format)
        return;
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(again);
        return;
    }
    std::string large;
    const char* text = small;
    if (static_cast<std::size_t>(needed) >= sizeof small) {
        large.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        large.resize(static_cast<std::size_t>(needed));
        text = large.c_str();
    }
    va_end(again);
    if (handler) {
        handler(text);
    } else {
        std::fputs(text, stderr);
    }
}

void AppOutputStream::setHandler(Handler h) {
    handler = std::move(h);
}

AppOutput* AppOutput::getInstance() {
    static AppOutput instance;
    return &instance;
}

} // namespace znOS
