#include "Interruption.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "MeshWriter.h"

namespace stlio {

void removeWritesOnInterrupt() {
    sigset_t endings;
    sigemptyset(&endings);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler != SIG_IGN)
            sigaddset(&endings, signal);
    }
    // Blocked in every thread, the signals wait for sigwait() below, which takes them outside
    // any handler: the clean-up may take locks and free memory.
    if (::pthread_sigmask(SIG_BLOCK, &endings, nullptr) != 0)
        return;
    std::thread([endings] {
        int signal = 0;
        while (::sigwait(&endings, &signal) != 0) {
        }
        abandonWrites();
        ::signal(signal, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        ::raise(signal);
        ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr); // the raised signal ends the process here
        ::_exit(128 + signal);
    }).detach();
}

} // namespace stlio
