#pragma once

// What the robustness suites look at after an import: the outcome class of the returned model,
// the option lines every import writes first, and the mesh invariants of a complete import.

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znModelDefn/model.h>

#include "expected_messages.h"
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

// The lines after the option lines; fails the test when the option lines are not there.
inline std::vector<std::string> linesAfterOptions(const std::vector<std::string>& lines) {
    const std::vector<std::string> options = stltest::defaultOptionLines();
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
