#include <znBase/Progress.h>

#include <exception>

namespace znUtil {

namespace {
Progress::Handler& handlerSlot() {
    static Progress::Handler handler;
    return handler;
}
bool installed = false;
} // namespace

Progress::~Progress() {
    // A destructor must not throw: while an exception unwinds (a handler may be what threw) the
    // final report is skipped, and a handler that throws from the final report is ignored.
    if (!running || std::uncaught_exceptions() > 0)
        return;
    try {
        end();
    } catch (...) {
    }
}

void Progress::begin(const char* name, long long units) {
    task = name ? name : "";
    total = units;
    running = true;
    if (installed)
        handlerSlot()(task, 0, total);
}

void Progress::report(long long done) {
    if (running)
        handlerSlot()(task, done, total);
}

void Progress::end() {
    if (running && installed)
        handlerSlot()(task, total, total);
    running = false;
}

bool Progress::active() noexcept {
    return installed;
}

void Progress::setHandler(Handler handler) {
    installed = static_cast<bool>(handler);
    handlerSlot() = std::move(handler);
}

} // namespace znUtil
