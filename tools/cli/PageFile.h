#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace stlio {

// The report page (--html) as the run writes it: into a new file beside its path (PartFile.h),
// renamed over the path once the page is whole, and removed where the run fails or stops
// first, so that a page of that name stays as it was until then.
class PageFile {
public:
    // Creates the file beside `path`: before any import, so that a page that cannot be written
    // is known first.
    explicit PageFile(std::string path);
    // Removes the file beside the path where commit() did not rename it.
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Why the page cannot be (or was not) written, in words; empty while all is well.
    const std::string& failure() const noexcept { return problem; }
    const std::string& path() const noexcept { return target; }

    void write(std::string_view text);
    // Puts the page in place; returns failure().
    const std::string& commit();

private:
    void fail(const char* what, int error);

    std::string target;
    std::string temporary;
    std::FILE* file = nullptr;
    std::string problem;
    int error = 0; // the errno of the first failed write
};

} // namespace stlio
