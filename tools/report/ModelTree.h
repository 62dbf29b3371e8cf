#pragma once

#include <string>
#include <vector>

namespace znGeom {
class CompactMesh;
}
namespace znModelDefn {
class model;
}

namespace stlio {

// One entity of a model as the tool shows it: how its parent holds it, its class, its name or
// text, and a few words of detail (counts, dimension, tolerance).
struct TreeNode {
    std::string role;      // "definition", "product shape 0", "item 0", ...
    std::string className; // the entity's getClassName()
    std::string name;      // its label, identifier or text; empty when it has none
    std::string detail;    // "280 vertices, 572 triangles"; empty when there is nothing to say
    std::vector<TreeNode> children;
};

// What the tool needs to know of an imported model, gathered in one walk.
struct ModelSummary {
    TreeNode root;
    int productShapes = 0;
    std::string productName; // the first product definition's label
    std::string shapeName;   // the first product shape's representation name
    std::string lengthUnit;  // "mm" and the like, from the first representation context
    int meshCount = 0;       // meshes below the product shapes
    // Those meshes; valid only while the model lives.
    std::vector<const znGeom::CompactMesh*> meshes;
};

// Walks `model` from its root through its definition, tessellation settings and product shapes
// down to the meshes.
ModelSummary summarizeModel(const znModelDefn::model& model);

} // namespace stlio
