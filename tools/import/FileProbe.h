#pragma once

#include <string>

namespace stlio {

// What the file system says about a path, looked at before and after an import so that a
// failure can be told in words the importer's codes do not carry.
struct FileProbe {
    enum class Kind {
        Missing,    // no entry of that name (or a dangling link)
        Directory,  // a directory
        Special,    // a pipe, socket or device: never handed to the importer (it could block)
        Unreadable, // a regular file this process may not read
        Regular,    // a regular file that opens for reading
        Unknown,    // stat failed for another reason
    };

    Kind kind = Kind::Unknown;
    long long size = 0;     // in bytes, for regular files
    std::string what;       // for Special: "a named pipe", "a socket", "a device"
    std::string systemText; // strerror text for Unreadable and Unknown
};

// Looks at `path` (following links) without reading from it.
FileProbe probeFile(const std::string& path);

} // namespace stlio
