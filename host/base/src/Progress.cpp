#include <znBase/Progress.h>

#include <exception>

#include "SharedHandler.h"

namespace znUtil {

namespace {
// Constant-initialised, so active() is one load with no guard of a local static.
constinit zn::detail::SharedHandler<Progress::Handler> handler;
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
    handler.call(task, 0LL, total);
}

void Progress::report(long long done) {
    if (running)
        handler.call(task, done, total);
}

void Progress::end() {
    if (running)
        handler.call(task, total, total);
    running = false;
}

bool Progress::active() noexcept {
    return handler.installed();
}

void Progress::setHandler(Handler next) {
    handler.set(std::move(next));
}

} // namespace znUtil
