// The floor under every reader: the file's bytes read into a new buffer of its size.

#include <cstdio>
#include <memory>

#include "readers.h"

namespace stlcompare {

namespace {

ImportResult readWholeFile(const char* path) {
    ImportResult result;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return result;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::rewind(file);
    if (size >= 0) {
        // A fresh allocation each time, so its page faults count as they do for the readers.
        std::unique_ptr<char[]> bytes(new char[static_cast<std::size_t>(size) + 1]);
        result.ok = std::fread(bytes.get(), 1, static_cast<std::size_t>(size), file) ==
                    static_cast<std::size_t>(size);
    }
    std::fclose(file);
    return result;
}

} // namespace

ComparedReader wholeFileReader() {
    return {"read whole file", "fread of the file into a new buffer", readWholeFile, nullptr,
            false};
}

} // namespace stlcompare
