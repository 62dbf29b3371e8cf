#pragma once

#include <string>

#include "FileImport.h"

namespace stlio {

// Standard input as the importer reads it, named "<stdin>": in place where it is a regular file
// that holds bytes from its offset on, otherwise read once into an anonymous file in memory
// (memfd_create), which goes with the process however it ends, so nothing is left behind.
class StandardInput {
public:
    StandardInput();
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // The bytes to import; its descriptor is -1 when they could not be had (see failure()).
    const OpenInput& input() const noexcept { return bytes; }
    const std::string& failure() const noexcept { return why; }

private:
    OpenInput bytes;
    int held = -1; // the file in memory
    std::string why;
};

} // namespace stlio
