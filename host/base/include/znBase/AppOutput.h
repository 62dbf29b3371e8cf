#pragma once

#include <functional>

namespace znOS {

// The message stream of the host's output object. Each call formats one text printf-style and
// delivers it whole to the current sink: standard error unless the host installed a handler.
// Numbers are formatted in the "C" locale whatever locale the process or thread has set, so a
// line reads the same for people and scripts everywhere (0.000010, never 0,000010); the handler
// runs in the caller's own locale.
class AppOutputStream {
public:
    using Handler = std::function<void(const char* text)>;

    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Sends every later text to `handler`; an empty handler restores standard error.
    void setHandler(Handler handler);

private:
    Handler handler;
};

// The one output object of the process.
class AppOutput {
public:
    static AppOutput* getInstance();

    AppOutputStream message;

    AppOutput(const AppOutput&) = delete;
    AppOutput& operator=(const AppOutput&) = delete;

private:
    AppOutput() = default;
};

} // namespace znOS
