#include "InputFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "NameEnding.h"

namespace stlio {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> stlFilesUnder(const std::string& folder, const FileIdentity& skipFolder,
                                       std::vector<std::string>* skipped) {
    std::vector<std::string> found;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        std::error_code statError;
        if (skipFolder.known && !walk->is_symlink(statError) && walk->is_directory(statError) &&
            identityOf(walk->path().string()) == skipFolder) {
            walk.disable_recursion_pending();
            if (skipped)
                skipped->push_back(walk->path().string());
            continue;
        }
        if (hasStlExtension(walk->path().filename().string()) && walk->is_regular_file(statError))
            found.push_back(walk->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

bool hasStlExtension(const std::string& name) {
    return endsWithIgnoringCase(name, ".stl");
}

std::vector<InputFile> expandInputs(const std::vector<std::string>& arguments,
                                    const FileIdentity& skipFolder,
                                    std::vector<std::string>* skipped) {
    std::vector<InputFile> inputs;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (argument == "-" || !fs::is_directory(argument, error)) {
            inputs.push_back({argument});
            continue;
        }
        const std::vector<std::string> files = stlFilesUnder(argument, skipFolder, skipped);
        if (files.empty())
            inputs.push_back({argument, true});
        for (const std::string& file : files)
            inputs.push_back({file});
    }
    return inputs;
}

} // namespace stlio
