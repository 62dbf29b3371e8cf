#include "OptionGate.h"

#include <condition_variable>
#include <mutex>

namespace stlio::python {

namespace {

std::mutex lock;
std::condition_variable idle;
int running = 0;
int waiting = 0; // imports that wait for the running ones to end
bool installed = false;
znModelDefn::velmo_options current;

bool same(const znModelDefn::velmo_options& a, const znModelDefn::velmo_options& b) {
    // The tolerance bit for bit: the group holds exactly the float asked for.
    return a.wantMergeVertices == b.wantMergeVertices &&
           a.wantDeleteDuplicateTris == b.wantDeleteDuplicateTris &&
           a.mergeVerticesTolerance == b.mergeVerticesTolerance;
}

} // namespace

OptionGate::Pass::Pass(const znModelDefn::velmo_options& values) {
    std::unique_lock<std::mutex> held(lock);
    if (installed && same(current, values) && waiting == 0) {
        ++running;
        return;
    }
    // Other values wait for the running imports to end; so do the same values while an import
    // of other values waits, so that it is not held back for ever.
    ++waiting;
    idle.wait(held, [&] { return running == 0; });
    --waiting;
    if (!installed || !same(current, values)) {
        znModelDefn::velmo_option_manager::getInstance().setOptions("stl", values);
        current = values;
        installed = true;
    }
    ++running;
}

OptionGate::Pass::~Pass() {
    const std::lock_guard<std::mutex> held(lock);
    if (--running == 0)
        idle.notify_all();
}

} // namespace stlio::python
