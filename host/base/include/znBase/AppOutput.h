#pragma once

#include <functional>
#include <memory>

namespace znOS {

// The message stream of the host's output object. Each call formats one text printf-style and
// delivers it whole to the current sink: standard error unless the host installed a handler.
// Numbers are formatted in the "C" locale whatever locale the process or thread has set, so a
// line reads the same for people and scripts everywhere (0.000010, never 0,000010).
//
// Threads: any thread may write on the stream, and any thread may install, swap or remove the
// handler at any time; neither side takes a lock or waits. A text goes to the handler installed
// when it is delivered. setHandler() does not wait for calls that already took the previous
// handler: that handler finishes them and is destroyed when the last returns, on its thread, so
// whatever it uses must outlive calls still under way on other threads. A handler called from
// several threads must be safe for that itself; it runs in the caller's own locale.
class AppOutputStream {
public:
    using Handler = std::function<void(const char* text)>;

    AppOutputStream();
    ~AppOutputStream();
    AppOutputStream(const AppOutputStream&) = delete;
    AppOutputStream& operator=(const AppOutputStream&) = delete;

    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Sends every later text to `handler`; an empty handler restores standard error.
    void setHandler(Handler handler);

private:
    class HandlerSlot;
    std::unique_ptr<HandlerSlot> slot;
};

// The one output object of the process; getInstance() is safe from any thread.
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
