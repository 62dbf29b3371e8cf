#pragma once

#include <string>

namespace stlio {

// Standard input copied into a regular file, which the importer needs (it measures and
// rewinds its stream), in a private temporary folder; both are removed on destruction.
class StdinCopy {
public:
    StdinCopy();
    ~StdinCopy();
    StdinCopy(const StdinCopy&) = delete;
    StdinCopy& operator=(const StdinCopy&) = delete;

    // The copy; empty when it could not be made (see failure()).
    const std::string& path() const noexcept { return file; }
    const std::string& failure() const noexcept { return why; }

private:
    std::string folder;
    std::string file;
    std::string why;
};

} // namespace stlio
