#pragma once

// A file of several ASCII solids, which the importer reads one of: what to tell about it, and
// each solid handed to the importer as a file of its own (--split-solids).

#include <string>
#include <vector>

#include <stlFacts.h>

#include "FileReport.h"

namespace stlio {

// What to say of a file of several `solids` that gave no product, in place of `reason`: how
// many solids, their names and lines, and where the importer stopped reading.
std::string severalSolidsReason(const std::string& reason,
                                const std::vector<znTranslatorStl::stlSolid>& solids);

// The hint that goes with it.
inline constexpr const char* splitSolidsHint = "--split-solids imports each solid on its own";

// How one solid of the file shown as `shownAs` is named in the report: `FILE: solid N "NAME"`.
std::string solidShownAs(const std::string& shownAs, int index, const std::string& name);

// A private temporary folder (mode 0700) holding one solid of a file at a time, removed with
// everything in it when the object goes.
class SolidFiles {
public:
    explicit SolidFiles(const std::string& source);
    ~SolidFiles();
    SolidFiles(const SolidFiles&) = delete;
    SolidFiles& operator=(const SolidFiles&) = delete;

    // Copies the bytes of `solid` out of the source into a file of the folder; its path, or
    // empty when that failed (failure() says why). The file is removed by the next call.
    std::string write(const znTranslatorStl::stlSolid& solid);
    const std::string& failure() const noexcept { return problem; }

private:
    void removeFile();

    std::string source;
    std::string folder;
    std::string file;
    std::string problem;
};

// The report of the whole file from its solids' reports, in file order: the worst outcome of
// theirs, the facets read added up, the first solid's name as the title.
FileReport combineSolids(const std::string& shownAs, std::vector<FileReport> solids);

} // namespace stlio
