/*
 * Turns an imported model into a tree of plain text nodes and, on the same walk, picks out the few
 * facts a report needs: product and shape names, length unit and meshes. summarizeModel() hands an
 * empty summary to a Walker, whose methods each build the node for one kind of entity and call the
 * next method for what lies below it, down to the single meshes. The nodes travel upwards as
 * return values, while the facts are written straight into the shared summary. References that are
 * not set are skipped, so an incomplete model gives a smaller tree.
 */
#include "ModelTree.h"

#include <fmt/format.h>

#include <znModelDefn/all.h>

namespace stlio {

namespace {

using namespace znModelDefn;

// The class name is asked of the entity itself, so a node made through a base class reference can
// still show what the entity reports. Children start out empty and are added by the caller.
TreeNode nodeOf(const std::string& role, const entity& e, std::string name = {},
                std::string detail = {}) {
    return TreeNode{role, e.getClassName(), std::move(name), std::move(detail), {}};
}

const char* tessellationTypeName(tessellation_type type) {
    switch (type) {
    case TESSELLATION_NONE:
        return "none";
    case TESSELLATION_COMPUTED:
        return "computed";
    case TESSELLATION_IMPORTED:
        return "imported";
    }
    // Reached for a value that is none of the enumerators above, such as a number read from a
    // file.
    return "unknown";
}

// The symbol of a length in metres scaled by `prefix`; empty for prefixes without one here.
std::string unitSymbol(si_prefix prefix) {
    switch (prefix) {
    case SI_NONE:
        return "m";
    case SI_KILO:
        return "km";
    case SI_CENTI:
        return "cm";
    case SI_MILLI:
        return "mm";
    case SI_MICRO:
        return "um";
    case SI_NANO:
        return "nm";
    // The caller then shows the prefix by its number alone and leaves the summary's unit unset.
    default:
        return {};
    }
}

// A label that is not set reads as an empty name, the same as a label with empty text.
std::string labelText(const Reference<label>& name) {
    return name ? name->asUTF8() : std::string();
}

// Walks one model; collects what the summary reports while it builds the tree.
class Walker {
public:
    // The summary is held by reference and filled during the walk, so it must outlive the walker.
    explicit Walker(ModelSummary& summary) : summary(summary) {}

    TreeNode modelNode(const model& m) {
        TreeNode node = nodeOf("model", m);
        if (const auto& definition = m.getDefinition())
            node.children.push_back(definitionNode(*definition));
        const auto& settings = m.getTessellationSettings().getSettings();
        // Roles carry the slot's index, not a running count: with slots 0 and 2 set and slot 1
        // null, the nodes are "tessellation settings 0" and "tessellation settings 2".
        for (std::size_t i = 0; i < settings.size(); ++i)
            if (settings[i])
                node.children.push_back(
                    settingsNode(fmt::format("tessellation settings {}", i), *settings[i]));
        // The number the model reports, including shapes that turn out null below and get no node.
        // It can therefore be larger than the number of product shape nodes.
        summary.productShapes = m.modelProduct.getNumProductShapes();
        for (int i = 0; i < summary.productShapes; ++i)
            if (const auto& shape = m.modelProduct.getProductShape(i))
                node.children.push_back(
                    productShapeNode(fmt::format("product shape {}", i), *shape));
        return node;
    }

private:
    TreeNode definitionNode(const model_definition& definition) {
        TreeNode node = nodeOf("definition", definition);
        const auto& presentations = definition.styleLayer.getPresentations();
        for (std::size_t i = 0; i < presentations.size(); ++i) {
            // A null presentation is passed over but still uses up its number, so the later ones
            // keep their index in the roles.
            if (!presentations[i])
                continue;
            TreeNode p = nodeOf(fmt::format("presentation {}", i), *presentations[i]);
            if (const auto& layers = presentations[i]->getLayerSet())
                p.children.push_back(nodeOf("layer set", *layers));
            if (const auto& styles = presentations[i]->getStyleSet())
                p.children.push_back(nodeOf("style set", *styles));
            node.children.push_back(std::move(p));
        }
        return node;
    }

    TreeNode settingsNode(const std::string& role, const tessellation_settings& settings) {
        // The detail gives the number as well as the word, so that a type shown as "unknown" can
        // still be told apart.
        const tessellation_type type = settings.getTessellationType();
        return nodeOf(
            role, settings, labelText(settings.getLabel()),
            fmt::format("type {} ({})", static_cast<int>(type), tessellationTypeName(type)));
    }

    TreeNode productShapeNode(const std::string& role, const shape_definition_representation& s) {
        TreeNode node = nodeOf(role, s);
        if (const auto& definition = s.getDefinition()) {
            TreeNode d = nodeOf("definition", *definition, labelText(definition->getName()));
            // The first name that is not empty wins: a product without a label leaves the field
            // open for the next one. The name has to be copied here, before `d` is moved into the
            // tree.
            if (summary.productName.empty())
                summary.productName = d.name;
            if (const auto& origin = definition->getOrigin())
                d.children.push_back(originNode(*origin));
            node.children.push_back(std::move(d));
        }
        if (const auto& shape = s.getShape())
            node.children.push_back(shapeNode(*shape));
        return node;
    }

    TreeNode originNode(const product_origin& origin) {
        TreeNode node = nodeOf("origin", origin);
        // Only an origin that is a file has more to show; one of another kind stays a node without
        // children.
        if (const auto* file = dynamic_cast<const product_origin_file*>(&origin)) {
            if (const auto& name = file->getFile())
                node.children.push_back(nodeOf("file", *name, name->asUTF8()));
            if (const auto& translator = file->getTranslator())
                node.children.push_back(nodeOf("translator", *translator, translator->c_str()));
            if (const auto& description = file->getDescription())
                node.children.push_back(nodeOf("description", *description, description->c_str()));
        }
        return node;
    }

    TreeNode shapeNode(const shape_representation& shape) {
        TreeNode node = nodeOf("shape", shape);
        const auto* geometric = dynamic_cast<const geometric_shape_representation*>(&shape);
        // Name, context and items belong to the geometric kind of shape, so any other kind ends
        // the branch here with just its class name.
        if (!geometric)
            return node;
        node.name = labelText(geometric->getName());
        // Shapes are visited in the order of the product shapes, and the first one with a name
        // that is not empty sets the summary's shape name.
        if (summary.shapeName.empty())
            summary.shapeName = node.name;
        if (const auto& context = geometric->getContext())
            node.children.push_back(contextNode(*context));
        for (int i = 0; i < geometric->getNumItems(); ++i)
            if (const auto& item = geometric->getItem(i))
                node.children.push_back(itemNode(fmt::format("item {}", i), *item));
        return node;
    }

    TreeNode contextNode(const representation_context& context) {
        TreeNode node = nodeOf("context", context);
        const auto* geometric = dynamic_cast<const geometric_representation_context*>(&context);
        if (!geometric)
            return node;
        node.detail = fmt::format("dimension {}", geometric->getDimension());
        if (const auto& id = geometric->getIdentifier()) {
            // The identifier serves twice: as the context's own name, and as a child node that
            // also shows its class.
            node.name = id->c_str();
            node.children.push_back(nodeOf("identifier", *id, id->c_str()));
        }
        if (const auto& type = geometric->getType())
            node.children.push_back(nodeOf("type", *type, type->asUTF8()));
        // The tolerance table is optional, and the length unit is reached only through it: a
        // context without a table adds nothing to the summary's unit.
        if (const tolerance_table* table = geometric->getToleranceTable()) {
            TreeNode t = nodeOf("tolerance table", *table, {},
                                fmt::format("fit tolerance {:g}", table->getFitTolerance()));
            if (const auto& unit = table->getLengthUnit()) {
                TreeNode u = nodeOf("length unit", *unit);
                // A unit of another kind still gets its node, but without a detail, and it does
                // not touch the summary.
                if (const auto* si = dynamic_cast<const length_si_unit*>(unit.get())) {
                    const std::string symbol = unitSymbol(si->getPrefix());
                    u.detail = fmt::format("prefix {}", static_cast<int>(si->getPrefix()));
                    if (!symbol.empty())
                        u.detail += fmt::format(" ({})", symbol);
                    // A prefix without a symbol leaves this empty, so a later context can still
                    // supply the unit. Once set, it is not changed, even if a later context uses
                    // another unit.
                    if (summary.lengthUnit.empty())
                        summary.lengthUnit = symbol;
                }
                t.children.push_back(std::move(u));
            }
            node.children.push_back(std::move(t));
        }
        return node;
    }

    // Calls itself for sets within sets, so the recursion goes as deep as the sets are nested. A
    // mesh item leads on to its detail; an item of any other kind is a leaf with its class and
    // label.
    TreeNode itemNode(const std::string& role, const geometric_representation_item& item) {
        TreeNode node = nodeOf(role, item, labelText(item.getName()));
        if (const auto* set = dynamic_cast<const geometric_set*>(&item)) {
            // Numbering starts again at 0 in each set, so an item's role is unique only among its
            // siblings.
            for (int i = 0; i < set->getNumItems(); ++i)
                if (const auto& child = set->getItem(i))
                    node.children.push_back(itemNode(fmt::format("item {}", i), *child));
        } else if (const auto* meshItem = dynamic_cast<const geometric_mesh*>(&item)) {
            if (const auto& detail = meshItem->getDetail())
                node.children.push_back(detailNode(*detail));
        }
        return node;
    }

    TreeNode detailNode(const mesh_detail& detail) {
        TreeNode node = nodeOf("detail", detail);
        if (const auto& data = detail.getMeshData()) {
            TreeNode d = nodeOf("data", *data);
            for (int i = 0; i < data->getNumMeshes(); ++i) {
                const auto& wrapper = data->getMesh(i);
                if (!wrapper)
                    continue;
                TreeNode w = nodeOf(fmt::format("mesh {}", i), *wrapper);
                // A wrapper without a mesh still appears in the tree, with no detail, but is not
                // counted.
                if (const auto& mesh = wrapper->getMesh()) {
                    w.detail = fmt::format("{} vertices, {} triangles", mesh->getNumVertices(),
                                           mesh->getNumTriangles());
                    // A plain pointer that does not keep the mesh alive; the model must outlive
                    // its use. The count is raised together with the list, so the two stay equal,
                    // and a mesh reached by two wrappers is entered twice.
                    summary.meshes.push_back(mesh.get());
                    ++summary.meshCount;
                }
                d.children.push_back(std::move(w));
            }
            node.children.push_back(std::move(d));
        }
        // Read even when there is no mesh data, so a detail may have settings as its only child.
        if (const auto& settings = detail.getTessellationSettings())
            node.children.push_back(settingsNode("settings", *settings));
        return node;
    }

    ModelSummary& summary;
};

} // namespace

ModelSummary summarizeModel(const model& m) {
    ModelSummary summary;
    Walker walker(summary);
    // The walk fills the other fields of the summary while the tree is still being built; the root
    // is assigned once the whole tree is returned.
    summary.root = walker.modelNode(m);
    return summary;
}

} // namespace stlio
