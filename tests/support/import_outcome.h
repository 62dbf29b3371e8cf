#pragma once

// What the robustness suites look at after an import: the outcome class of the returned model,
// the descriptors still open on a folder, and the mesh invariants of a complete import.

#include <climits>
#include <cstring>
#include <dirent.h>
#include <ostream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <znModelDefn/model.h>

#include "import_fixtures.h"
#include "mesh_invariants.h"

namespace robustness {

enum class Outcome { Refused, Skeleton, Complete };

inline const char* outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Refused:
        return "refused (null model)";
    case Outcome::Skeleton:
        return "model without product";
    case Outcome::Complete:
        return "model with product";
    }
    return "?";
}

// Lets test failures name the outcome.
inline void PrintTo(Outcome outcome, std::ostream* out) {
    *out << outcomeName(outcome);
}

// Null: refused; no product: skeleton; one product: complete. More products is a failure.
inline Outcome outcomeOf(const zn::Reference<znModelDefn::model>& result) {
    if (!result)
        return Outcome::Refused;
    EXPECT_TRUE(result->getDefinition()) << "a returned model always has its definition";
    const int products = result->modelProduct.getNumProductShapes();
    EXPECT_LE(products, 1);
    return products == 0 ? Outcome::Skeleton : Outcome::Complete;
}

// Descriptors of this process whose target lies under `folder`, or (empty folder) all of them.
inline int openDescriptors(const std::string& folder = {}) {
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int count = 0;
    char target[PATH_MAX];
    while (const dirent* entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        if (folder.empty() || std::strncmp(target, folder.c_str(), folder.size()) == 0)
            ++count;
    }
    ::closedir(fds);
    return count - (folder.empty() ? 1 : 0); // the listing's own descriptor
}

// The option lines that every import writes first when the host has no "stl" group.
inline std::vector<std::string> defaultOptionLines() {
    return {"STLImport option 'wantMergeVertices' is true\nMerge vertices tolerance is 0.000010\n",
            "STLImport option 'wantDeleteDuplicateTris' is true\n"};
}

// The lines after the option lines; fails the test when the option lines are not there.
inline std::vector<std::string> linesAfterOptions(const std::vector<std::string>& lines) {
    const std::vector<std::string> options = defaultOptionLines();
    if (lines.size() < options.size() ||
        !std::equal(options.begin(), options.end(), lines.begin())) {
        ADD_FAILURE() << "the import did not start with the option lines";
        return lines;
    }
    return {lines.begin() + static_cast<long>(options.size()), lines.end()};
}

// A complete import's mesh after the default clean-up (merge, then duplicate removal).
inline void expectCleanMesh(const znGeom::CompactMesh& mesh) {
    EXPECT_EQ(meshcheck::indicesInRange(mesh), "");
    EXPECT_EQ(meshcheck::noRepeatedCorner(mesh), "");
    EXPECT_EQ(meshcheck::noDuplicateTriangles(mesh), "");
}

} // namespace robustness
