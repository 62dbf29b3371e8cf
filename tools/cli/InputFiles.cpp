/*
 * Turns command line arguments into a flat list of files to import, with anything unreadable kept
 * in the list as an entry that carries its problem. expandInputs() passes plain arguments through
 * and gives each folder a FolderWalk of its own, whose walk() and take() call each other down the
 * tree. Both append to the one found list, which is sorted only after the whole tree has been
 * walked.
 */
#include "InputFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "NameEnding.h"

namespace stlio {

namespace fs = std::filesystem;

namespace {

std::string unreadableFolder(const std::error_code& error) {
    return "is a folder that cannot be read (" + error.message() + ")";
}

class FolderWalk {
public:
    FolderWalk(const FileIdentity& skipFolder, std::vector<std::string>* skipped)
        : skipFolder(skipFolder), skipped(skipped) {}

    // The inputs under `folder`, each subfolder walked in turn.
    void walk(const fs::path& folder) {
        std::error_code error;
        fs::directory_iterator entries(folder, error);
        if (error) {
            found.push_back({folder.string(), unreadableFolder(error)});
            return;
        }
        // A failed increment also ends the iteration, so error is tested again after the loop to
        // tell a listing cut short from a finished one. Entries taken before the failure stay in
        // found.
        for (; !error && entries != fs::directory_iterator(); entries.increment(error))
            take(*entries);
        if (error)
            found.push_back({folder.string(), "is a folder that could not be read to its end (" +
                                                  error.message() + ")"});
    }

    std::vector<InputFile> found;

private:
    void take(const fs::directory_entry& entry) {
        std::error_code error;
        // The status of the entry itself, not of what it links to: a link to a folder is no
        // directory here, so a cycle of links cannot trap the walk.
        const fs::file_status own = entry.symlink_status(error);
        const std::string path = entry.path().string();
        if (fs::is_directory(own)) {
            // Only entries met during a walk are compared, so a folder named as an argument is
            // walked even if it is skipFolder.
            if (skipFolder.known && identityOf(path) == skipFolder) {
                if (skipped)
                    skipped->push_back(path);
                return;
            }
            walk(entry.path());
            return;
        }
        if (!hasStlExtension(entry.path().filename().string()))
            return;
        if (fs::is_symlink(own)) {
            const fs::file_status target = entry.status(error);
            // Tested before error, which may be set for a missing target too and would give the
            // vaguer message.
            if (target.type() == fs::file_type::not_found) {
                found.push_back({path, "is a link whose target does not exist"});
                return;
            }
            if (error) {
                found.push_back(
                    {path, "is a link whose target cannot be reached (" + error.message() + ")"});
                return;
            }
            if (fs::is_directory(target))
                return; // links to folders are not followed
        }
        found.push_back({path, {}});
    }

    // Held by reference, so the caller's identity must outlive the walk.
    const FileIdentity& skipFolder;
    std::vector<std::string>* skipped;
};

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
        // Unlike the walk, this test follows links, so a link to a folder named as an argument is
        // walked. A path that does not exist is no directory either and passes through as a file.
        if (argument == "-" || !fs::is_directory(argument, error)) {
            inputs.push_back({argument, {}});
            continue;
        }
        FolderWalk walk(skipFolder, skipped);
        walk.walk(argument);
        std::sort(walk.found.begin(), walk.found.end(),
                  [](const InputFile& a, const InputFile& b) { return a.path < b.path; });
        // An unreadable folder has already left its problem in found, so it does not get this
        // second message.
        if (walk.found.empty())
            inputs.push_back({argument, "is a folder that holds no .stl file"});
        inputs.insert(inputs.end(), walk.found.begin(), walk.found.end());
    }
    return inputs;
}

} // namespace stlio
