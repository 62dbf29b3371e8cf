#pragma once

namespace stlio {

// From the call on, SIGINT, SIGTERM and SIGHUP end the run through a thread of their own: the
// files being written are removed (abandonWrites), then the signal is raised again with its
// default action, so the run ends as one killed by it (status 128 + N in the shell). A signal
// the run was started with ignored (nohup, a background job) stays ignored. Call before any
// other thread starts: the threads started after inherit the blocked signals.
void removeWritesOnInterrupt();

} // namespace stlio
