/*
 * Builds the tool's JSON output from finished reports and writes it to a stream. Each FileReport
 * becomes one object through fileToJson, runToJson wraps those objects with the options and the
 * run's exit status, and printJson serialises the result. The ordered_json type keeps keys in the
 * order they are inserted, so the order of the statements here is the order in the output.
 */
#include "JsonReport.h"

#include <cmath>

namespace stlio {

namespace {

using json = nlohmann::ordered_json;

// Recurses depth first, so the object nests as deep as the tree. Empty names, details and child
// lists are left out, so a reader must treat those keys as optional.
json treeToJson(const TreeNode& node) {
    json object = {{"role", node.role}, {"class", node.className}};
    if (!node.name.empty())
        object["name"] = node.name;
    if (!node.detail.empty())
        object["detail"] = node.detail;
    if (!node.children.empty()) {
        json children = json::array();
        for (const TreeNode& child : node.children)
            children.push_back(treeToJson(child));
        object["children"] = std::move(children);
    }
    return object;
}

// A closed mesh with a signedVolume of -8 gives a volume of 8; an open one gives null but still
// shows its signedVolume. The library writes NaN and infinity as null too.
json meshToJson(const MeshStats& mesh) {
    return {
        {"vertices", mesh.vertices},
        {"triangles", mesh.triangles},
        {"degenerateTriangles", mesh.degenerateTriangles},
        {"boundingBox",
         {{"min", {mesh.lower[0], mesh.lower[1], mesh.lower[2]}},
          {"max", {mesh.upper[0], mesh.upper[1], mesh.upper[2]}}}},
        {"area", mesh.area},
        // A volume only where there is one: a closed mesh.
        {"volume", mesh.closed() ? json(std::fabs(mesh.signedVolume)) : json(nullptr)},
        {"signedVolume", mesh.signedVolume},
        {"closed", mesh.closed()},
        {"edges",
         {{"total", mesh.edges},
          {"usedByOne", mesh.openEdges},
          {"usedByTwo", mesh.manifoldEdges},
          {"usedByMore", mesh.overusedEdges}}},
    };
}

} // namespace

json fileToJson(const FileReport& report, bool withTree) {
    json file = {
        {"path", report.path},
        {"outcome", outcomeName(report.outcome)},
        {"exitStatus", static_cast<int>(exitStatusOf(report.outcome))},
        {"log", report.log},
    };
    // Before classification the binary flag is just its default, false, and would read as "ascii".
    if (report.classified) {
        file["format"] = report.binary ? "binary" : "ascii";
        file["header"] = report.header;
        file["trianglesRead"] = report.trianglesRead;
        file["verticesRead"] = report.verticesRead;
    }
    if (report.outcome != Outcome::Complete) {
        json error = {{"reason", report.reason}};
        error["code"] = report.importError;
        if (!report.errorMessage.empty())
            error["message"] = report.errorMessage;
        file["error"] = std::move(error);
    }
    if (report.mesh)
        file["mesh"] = meshToJson(*report.mesh);
    // Tested apart from the outcome: a malformed file can show both an error and a model.
    if (report.model) {
        const ModelSummary& model = *report.model;
        json summary = {{"productShapes", model.productShapes}, {"meshes", model.meshCount}};
        if (!model.productName.empty())
            summary["product"] = model.productName;
        if (!model.shapeName.empty())
            summary["shape"] = model.shapeName;
        if (!model.lengthUnit.empty())
            summary["lengthUnit"] = model.lengthUnit;
        if (withTree)
            summary["tree"] = treeToJson(model.root);
        file["model"] = std::move(summary);
    }
    return file;
}

json runToJson(const ToolOptions& options, const std::vector<json>& files, int exitStatus) {
    return {
        {"tool", "stlio"},
        {"version", STLIO_VERSION},
        {"options",
         {{"wantMergeVertices", options.mergeVertices},
          {"wantDeleteDuplicateTris", options.deleteDuplicates},
          {"mergeVerticesTolerance", options.tolerance}}},
        {"files", files},
        {"exitStatus", exitStatus},
    };
}

void printJson(std::FILE* out, const nlohmann::ordered_json& document) {
    // Paths and log lines may hold bytes that are not UTF-8; the default handler would throw on
    // them, while this one substitutes U+FFFD. Zero bytes come out escaped, so fputs does not stop
    // early.
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
}

} // namespace stlio
