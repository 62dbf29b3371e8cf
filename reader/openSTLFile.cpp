#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <znBase/ByteOrder.h>

#include "stlFormat.h"
#include "stlImport.h"
#include "stlScanner.h"

namespace znTranslatorStl {

namespace {

// Opens `path` for reading as a stdio stream when it names a regular file; null otherwise.
// The descriptor is opened non-blocking so that a FIFO without a writer, or a device, cannot
// hold the import; only a regular file gets a stream. `size` receives the file's size.
std::FILE* openRegularFile(const char* path, std::uint64_t& size) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        ::close(fd);
        return nullptr;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    return stream;
}

} // namespace

bool stlImport::openSTLFile() {
    if (filename.text.isEmpty()) {
        importError = STL_ERR_NO_FILE;
        return false;
    }
    if (!znOS::doesFileExist(znOS::Filename(filename.text))) {
        importError = STL_ERR_NO_FILE;
        return false;
    }
    const char* path = filename.text.asMultibyte();
    std::uint64_t size = 0;
    file = openRegularFile(path, size);
    if (!file) {
        importError = STL_ERR_INIT;
        return false;
    }

    unsigned char lead[stlFormat::headerSize];
    if (std::fread(lead, stlFormat::headerSize, 1, file) != 1) {
        closeSTLFile();
        importError = STL_ERR_INIT;
        return false;
    }

    // The header text runs up to the first zero byte, or over all 84 bytes, count included.
    char text[stlFormat::headerSize + 1];
    const void* zero = std::memchr(lead, 0, stlFormat::headerSize);
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - lead)
             : stlFormat::headerSize;
    std::memcpy(text, lead, length);
    text[length] = '\0';
    header = znString::CString(text, length);
    header.rstripSpaces();

    isBinary = false;
    int rawCount;
    std::memcpy(&rawCount, lead + stlFormat::titleSize, sizeof rawCount);
    const auto count = static_cast<std::uint32_t>(znOS::swapLittle(rawCount));

    // The size was taken by the opening's fstat: 64 bits wide, so files of 2 GiB and more
    // are tested like any other.
    if (size == stlFormat::headerSize + stlFormat::facetSize * static_cast<std::uint64_t>(count)) {
        triangleCount = static_cast<int>(count);
        isBinary = true;
    } else if (!std::strstr(text, "solid") && !equalsIgnoringCase(text, "solid")) {
        output->message("Unable to determine the file format for %s\n", path);
        closeSTLFile();
        importError = STL_ERR_FORMAT;
        return false;
    }

    if (isBinary)
        output->message("Importing binary STL file %s\n", path);
    else
        output->message("Importing ASCII STL file %s\n", path);
    productName = new znModelDefn::label(filename.baseTrunk());
    return true;
}

} // namespace znTranslatorStl
