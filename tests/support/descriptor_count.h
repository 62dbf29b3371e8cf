#pragma once

// Counts the file descriptors this process holds, to show that a stream was left open: all of
// them (compare before and after), or only those on files under one folder (expect none).

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

namespace stltest {

// Descriptors whose target lies under `folder`, or (empty folder) all of them, the listing's own
// one not counted. -1 when /proc/self/fd cannot be read.
inline int openDescriptors(const std::string& folder = {}) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    const int own = ::dirfd(fds);
    int count = 0;
    char target[PATH_MAX];
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0 || std::atoi(entry->d_name) == own)
            continue;
        target[length] = '\0';
        if (folder.empty() || std::strncmp(target, folder.c_str(), folder.size()) == 0)
            ++count;
    }
    ::closedir(fds);
    return count;
}

} // namespace stltest
