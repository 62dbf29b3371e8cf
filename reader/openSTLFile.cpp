#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <znBase/ByteOrder.h>

#include "stlFormat.h"
#include "stlImport.h"
#include "stlScanner.h"
#include "stlSourceStream.h"

namespace znTranslatorStl {

namespace {

stlFileKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return stlFileKind::regular;
    if (S_ISDIR(mode))
        return stlFileKind::directory;
    if (S_ISFIFO(mode) || S_ISSOCK(mode))
        return stlFileKind::pipe;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return stlFileKind::device;
    return stlFileKind::unknown;
}

// Opens `path` for reading as a stream when it names a regular file; null otherwise, with the
// reason in `facts`. The descriptor is opened non-blocking so that a FIFO without a writer, or a
// device, cannot hold the import; only a regular file gets a stream.
std::FILE* openRegularFile(const char* path, stlFacts& facts) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        facts.systemError = errno;
        facts.failure = stlFailure::cannotOpen;
        struct stat status;
        if (::stat(path, &status) == 0)
            facts.kind = kindOf(status.st_mode);
        return nullptr;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        facts.systemError = errno;
        facts.failure = stlFailure::cannotOpen;
        ::close(fd);
        return nullptr;
    }
    facts.kind = kindOf(status.st_mode);
    const int flags = ::fcntl(fd, F_GETFL);
    if (!S_ISREG(status.st_mode) || status.st_size < 0 || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        facts.failure = S_ISREG(status.st_mode) ? stlFailure::cannotOpen : stlFailure::notRegular;
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        facts.failure = stlFailure::cannotOpen;
        facts.systemError = errno;
        ::close(fd);
        return nullptr;
    }
    facts.size = static_cast<std::uint64_t>(status.st_size);
    return stream;
}

// The stream over a source the host opened. A source that is a whole regular file is read as a
// file opened by name is, through a stream of its own on a duplicate of the descriptor, whose
// offset (shared with the host's) `restore` gets to be put back after the import; a stream over
// a range copies every byte through its buffer, which costs an import of a whole file time.
std::FILE* openSource(const stlSource& source, stlFacts& facts, std::int64_t& restore) {
    facts.kind = stlFileKind::regular;
    struct stat status;
    if (source.offset == 0 && ::fstat(source.descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size >= 0 && static_cast<std::uint64_t>(status.st_size) == source.length) {
        const off_t at = ::lseek(source.descriptor, 0, SEEK_CUR);
        const int copy = at < 0 || ::lseek(source.descriptor, 0, SEEK_SET) != 0
                             ? -1
                             : ::fcntl(source.descriptor, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) {
            if (std::FILE* stream = ::fdopen(copy, "rb")) {
                restore = at;
                facts.size = source.length;
                return stream;
            }
            ::close(copy);
        }
        if (at >= 0)
            ::lseek(source.descriptor, at, SEEK_SET);
    }
    std::FILE* stream = openSourceStream(source.descriptor, source.offset, source.length, false);
    if (!stream) {
        facts.failure = stlFailure::cannotOpen;
        facts.systemError = ENOMEM;
        return nullptr;
    }
    facts.size = source.length;
    return stream;
}

// A binary title: the 80 bytes with trailing zero bytes and spaces trimmed.
std::string binaryTitle(const unsigned char* lead) {
    std::size_t length = stlFormat::titleSize;
    while (length > 0 && (lead[length - 1] == '\0' || lead[length - 1] == ' '))
        --length;
    return std::string(reinterpret_cast<const char*>(lead), length);
}

} // namespace

bool stlImport::openSTLFile() {
    const char* path = filename.text.asMultibyte();
    if (source) {
        file = openSource(*source, facts, sourceOffset);
    } else {
        if (filename.text.isEmpty()) {
            facts.failure = stlFailure::noName;
            importError = STL_ERR_NO_FILE;
            return false;
        }
        errno = 0;
        if (!znOS::doesFileExist(znOS::Filename(filename.text))) {
            facts.kind = stlFileKind::missing;
            facts.systemError = errno ? errno : ENOENT;
            facts.failure = stlFailure::noFile;
            importError = STL_ERR_NO_FILE;
            return false;
        }
        file = openRegularFile(path, facts);
    }
    if (!file) {
        importError = STL_ERR_INIT;
        return false;
    }

    // Read byte by byte as items, so that a short file tells how many bytes it has.
    unsigned char lead[stlFormat::headerSize];
    const std::size_t got = std::fread(lead, 1, stlFormat::headerSize, file);
    facts.lead.assign(reinterpret_cast<const char*>(lead), got);
    if (got != stlFormat::headerSize) {
        facts.failure = std::ferror(file) ? stlFailure::readError : stlFailure::tooShort;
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
    facts.binaryCount = count;

    // The size was taken by the opening's fstat: 64 bits wide, so files of 2 GiB and more
    // are tested like any other.
    const std::uint64_t size = facts.size;
    if (size == stlFormat::headerSize + stlFormat::facetSize * static_cast<std::uint64_t>(count)) {
        triangleCount = static_cast<int>(count);
        isBinary = true;
    } else if (!std::strstr(text, "solid") && !equalsIgnoringCase(text, "solid")) {
        output->message("Unable to determine the file format for %s\n", path);
        facts.failure = stlFailure::unknownForm;
        facts.message = std::string("Unable to determine the file format for ") + path;
        closeSTLFile();
        importError = STL_ERR_FORMAT;
        return false;
    }

    if (isBinary) {
        facts.form = stlForm::binary;
        facts.title = binaryTitle(lead);
        output->message("Importing binary STL file %s\n", path);
    } else {
        facts.form = stlForm::ascii;
        output->message("Importing ASCII STL file %s\n", path);
    }
    productName = new znModelDefn::label(filename.baseTrunk());
    return true;
}

} // namespace znTranslatorStl
