/*
 * Sorts a path into a kind with one stat, which follows links, and for a regular file one trial
 * open that is closed at once. Each test returns early, so only a regular file reaches the open.
 */
#include "FileProbe.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stlio {

FileProbe probeFile(const std::string& path) {
    FileProbe probe;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int err = errno;
        // ENOTDIR means a middle part of the path is a file, as in a.stl/b, so nothing can exist
        // there either.
        if (err == ENOENT || err == ENOTDIR) {
            probe.kind = FileProbe::Kind::Missing;
        } else {
            probe.kind = FileProbe::Kind::Unknown;
            probe.systemText = std::strerror(err);
        }
        return probe;
    }
    if (S_ISDIR(info.st_mode)) {
        probe.kind = FileProbe::Kind::Directory;
        return probe;
    }
    // Opening a pipe for reading could wait for a writer, so these return before the open.
    if (!S_ISREG(info.st_mode)) {
        probe.kind = FileProbe::Kind::Special;
        probe.what = S_ISFIFO(info.st_mode)                           ? "a named pipe"
                     : S_ISSOCK(info.st_mode)                         ? "a socket"
                     : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                      : "not a plain file";
        return probe;
    }
    probe.size = static_cast<long long>(info.st_size);
    // Opening tells more than the permission bits: it honours ACLs and root's rights.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        probe.kind = FileProbe::Kind::Unreadable;
        probe.systemText = std::strerror(errno);
        return probe;
    }
    ::close(fd);
    probe.kind = FileProbe::Kind::Regular;
    return probe;
}

} // namespace stlio
