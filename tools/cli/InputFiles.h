#pragma once

#include <string>
#include <vector>

#include "MeshOutput.h"

namespace stlio {

// One file to import, as the command line named it or as a folder's walk found it.
struct InputFile {
    std::string path;
    // Why it is reported as not opened without an import: a folder named on the command line
    // that holds no .stl file, a folder that cannot be read, a link whose target cannot be
    // reached. Empty for a file to import.
    std::string problem;
};

// The files the arguments name, in their order. A folder stands for the files under it, in its
// subfolders too, whose names end in ".stl" in any case ("part.STL"), sorted by path byte by
// byte; links to files count, links to folders are not followed. What the walk cannot take in
// is an input of its own with its problem, in its place in that order: a subfolder (or the
// folder itself) that cannot be read, a link named .stl whose target does not exist or cannot
// be reached. An entry named .stl that is not a regular file (a pipe, a device) is an input,
// which the import refuses in words. Any other argument ("-" included) is itself. A subfolder
// that is `skipFolder` (the --output folder: what the run writes is no input of it, nor of the
// next run) is not walked, and its path goes into `skipped`.
std::vector<InputFile> expandInputs(const std::vector<std::string>& arguments,
                                    const FileIdentity& skipFolder = {},
                                    std::vector<std::string>* skipped = nullptr);

// True when `name` ends in ".stl" in any case.
bool hasStlExtension(const std::string& name);

} // namespace stlio
