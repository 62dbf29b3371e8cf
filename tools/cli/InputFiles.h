#pragma once

#include <string>
#include <vector>

#include "MeshOutput.h"

namespace stlio {

// One file to import, as the command line named it or as a folder's walk found it.
struct InputFile {
    std::string path;
    // A folder named on the command line that holds no .stl file: reported as not opened.
    bool emptyFolder = false;
};

// The files the arguments name, in their order. A folder stands for the regular files under it,
// in its subfolders too, whose names end in ".stl" in any case ("part.STL"), sorted by path
// byte by byte; links to files count, links to folders are not followed, and subfolders that
// cannot be read are passed over. Any other argument ("-" included) is itself. A subfolder that
// is `skipFolder` (the --output folder: what the run writes is no input of it, nor of the next
// run) is not walked, and its path goes into `skipped`.
std::vector<InputFile> expandInputs(const std::vector<std::string>& arguments,
                                    const FileIdentity& skipFolder = {},
                                    std::vector<std::string>* skipped = nullptr);

// True when `name` ends in ".stl" in any case.
bool hasStlExtension(const std::string& name);

} // namespace stlio
