#include "PartFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "MeshWriter.h"

namespace stlio {

namespace {

// The files being written now, which an interrupted run removes (abandonWrites). Each is made,
// and renamed or removed, under the lock, so that at any time it is listed, or whole under its
// name, or gone. Never destroyed: a signal may end the run while the process exits.
struct WritesInFlight {
    std::mutex lock;
    std::vector<std::string> files;
    bool abandoned = false; // no file is begun any more
};

WritesInFlight& inFlight() {
    static WritesInFlight* const writes = new WritesInFlight;
    return *writes;
}

} // namespace

// Listed as in flight from its creation to its rename or removal.
int createBeside(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> serial{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    WritesInFlight& writes = inFlight();
    const std::lock_guard<std::mutex> held(writes.lock);
    if (writes.abandoned) {
        errno = EINTR;
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
                    std::to_string(serial++) + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            writes.files.push_back(temporary);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

int finishBeside(const std::string& temporary, const std::string& path, int error) {
    WritesInFlight& writes = inFlight();
    const std::lock_guard<std::mutex> held(writes.lock);
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.c_str());
    std::erase(writes.files, temporary);
    return error;
}

void abandonWrites() noexcept {
    WritesInFlight& writes = inFlight();
    const std::lock_guard<std::mutex> held(writes.lock);
    writes.abandoned = true;
    for (const std::string& file : writes.files)
        ::unlink(file.c_str());
    writes.files.clear();
}

} // namespace stlio
