/*
 * Looks for the sample relative to the running executable, then in a source folder fixed at build
 * time, and returns the first regular file found.
 */
#include "SampleFile.h"

#include <filesystem>
#include <system_error>

namespace stlio {

namespace fs = std::filesystem;

std::string findSampleFile() {
    constexpr const char* sampleName = "bracket.stl";
    // The error_code overloads make a failed lookup a miss instead of an exception.
    std::error_code ignored;
    // An installed stlio lives in <prefix>/bin and its sample in <prefix>/<datadir>/stlio.
    const fs::path self = fs::read_symlink("/proc/self/exe", ignored);
    if (!self.empty()) {
        // From /usr/bin/stlio, two parent_path steps give /usr, to which the install folder and
        // name are joined.
        const fs::path installed =
            self.parent_path().parent_path() / STLIO_SAMPLE_INSTALL_DIR / sampleName;
        if (fs::is_regular_file(installed, ignored))
            return installed.string();
    }
    const fs::path source = fs::path(STLIO_SAMPLE_SOURCE_DIR) / sampleName;
    if (fs::is_regular_file(source, ignored))
        return source.string();
    return {};
}

} // namespace stlio
