#pragma once

// The STL files that the test-data packages of other projects install (assimp-testmodels,
// openscad-testing-data): real exporters' output, ASCII and binary, to import as users would.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace stltest {

inline const char* const stlDataPackages = "assimp-testmodels openscad-testing-data";

inline bool hasStlExtension(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".stl";
}

// The regular files with an .stl extension, in any case, that the installed packages list,
// sorted; empty when none of the packages is installed.
inline std::vector<std::string> packagedStlFiles() {
    std::vector<std::string> files;
    const std::string command = std::string("dpkg-query -L ") + stlDataPackages + " 2>/dev/null";
    std::FILE* list = ::popen(command.c_str(), "r");
    if (!list)
        return files;
    char line[4096];
    while (std::fgets(line, sizeof line, list)) {
        std::string path = line;
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        if (hasStlExtension(path) && std::filesystem::is_regular_file(path))
            files.push_back(path);
    }
    ::pclose(list);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

} // namespace stltest
