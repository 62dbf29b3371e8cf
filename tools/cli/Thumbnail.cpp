/*
 * Turns one input, a path or a file: URI, into a square picture by way of the ordinary import.
 * makeThumbnail decodes the input, limits the address space, sets up removal on interrupt, starts
 * the time watchdog and only then plans the output and imports. The bounds come first because they
 * have to be in force before the file's contents are read. A failed import or picture ends in one
 * line on standard error and a non-zero status.
 */
#include "Thumbnail.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

#include "ExitStatus.h"
#include "FileImport.h"
#include "Interruption.h"
#include "MeshWriter.h"
#include "PathText.h"

namespace stlio {

namespace {

// A whole number above 0 from the environment variable `name`; `fallback` otherwise.
unsigned long long boundFrom(const char* name, unsigned long long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Parsing must reach the end of the text: "512" gives 512, while "512MB" stops at M and "0" is
    // not above 0, so both give the fallback.
    return *end == '\0' && value > 0 ? value : fallback;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Tells the caller that this is no hex digit; 0 could not, being a digit's value.
    return -1;
}

// An address-space bound breaks the sanitizers' shadow memory, which is reserved up front.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool boundMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool boundMemory = false;
#else
constexpr bool boundMemory = true;
#endif
#else
constexpr bool boundMemory = true;
#endif

// Past the time bound the run ends as failed: whatever is being written is removed first, and
// nothing begun after is written.
void startWatchdog(double seconds, std::string shown) {
    // Detached, so the thread outlives this call and holds `shown` by value. _exit runs no
    // destructors or exit handlers and need not flush streams, hence the fflush.
    std::thread([seconds, shown = std::move(shown)] {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        abandonWrites();
        fmt::print(stderr, "stlio: {}: no thumbnail: it took longer than {:g} s\n", shown, seconds);
        std::fflush(stderr);
        ::_exit(exitNotOpened);
    }).detach();
}

} // namespace

ThumbnailBounds thumbnailBounds() {
    ThumbnailBounds bounds;
    if (const char* text = std::getenv("STLIO_THUMBNAIL_SECONDS"); text && *text) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // NaN fails the comparisons and infinity the upper one, so the sleep gets a finite length
        // of at most a day.
        if (*end == '\0' && value > 0 && value <= 86400)
            bounds.seconds = value;
    }
    bounds.megabytes = boundFrom("STLIO_THUMBNAIL_MEGABYTES", bounds.megabytes);
    return bounds;
}

std::string pathOfInput(const std::string& input) {
    constexpr std::string_view scheme = "file://";
    if (input.size() < scheme.size() || input.compare(0, scheme.size(), scheme) != 0)
        return input.find("://") == std::string::npos ? input : std::string();
    std::string rest = input.substr(scheme.size());
    if (rest.compare(0, 9, "localhost") == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest.front() != '/')
        return {}; // another host's file
    std::string path;
    // "/a%20b.stl" becomes "/a b.stl": digits 2 and 0 give 2 * 16 + 0 = 32, a space, and i skips
    // both digits.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        // A cut-off escape such as a final "%4" is refused, and so is %00, since a NUL would end
        // the path early in system calls.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return {};
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

int makeThumbnail(const ThumbnailRequest& request, const StlOptions& stl) {
    const ThumbnailBounds bounds = thumbnailBounds();
    const std::string path = pathOfInput(request.input);
    const std::string shown = printablePath(request.input);
    if (path.empty()) {
        fmt::print(stderr, "stlio: {}: no thumbnail: not a path or a file: URI on this machine\n",
                   shown);
        return exitNotOpened;
    }
    if (boundMemory) {
        // Megabytes to bytes: 2048 << 20 is 2147483648. The soft and hard limits get the same
        // value.
        const rlim_t bytes = static_cast<rlim_t>(bounds.megabytes) << 20;
        const struct rlimit limit { bytes, bytes };
        ::setrlimit(RLIMIT_AS, &limit);
    }
    // Before any thread starts, which inherits the signals blocked.
    removeWritesOnInterrupt();
    // The time counts from here and covers planning, import and picture.
    startWatchdog(bounds.seconds, shown);

    installStlOptions(stl);
    ImportSettings settings;
    settings.options = stl;
    PictureSettings picture;
    picture.where.target = request.output;
    picture.options = {request.size, request.size, /*legend=*/false};
    // Planned as any output: never the input itself.
    const OutputPlan plan = planOutputs(picture.where, {{request.input, identityOf(path), true}});
    // One input was planned, so the first output is this picture's.
    picture.where = plan.outputs.front();
    settings.picture = picture;
    const FileReport report = importFile(path, settings);
    if (report.outcome != Outcome::Complete) {
        fmt::print(stderr, "stlio: {}: no thumbnail: {}\n", shown,
                   report.reason.empty() ? outcomeName(report) : report.reason);
        // At least exitNotOpened, so a missing picture is never reported as success.
        return std::max<int>(exitStatusOf(report), exitNotOpened);
    }
    // A complete import can still lack its picture: none was made, or a failure is recorded with
    // it.
    if (!report.picture || !report.picture->failure.empty()) {
        fmt::print(stderr, "stlio: {}: no thumbnail: {}\n", printablePath(request.output),
                   report.picture ? report.picture->failure : "the import gave no mesh");
        return exitNotOpened;
    }
    return exitComplete;
}

} // namespace stlio
