#include "JsonReport.h"

#include <cmath>

#include "PartsJson.h"
#include "ReportWords.h"

namespace stlio {

namespace {

using json = nlohmann::ordered_json;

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

json orientationToJson(const EdgeCensus& census) {
    return {{"consistent", census.consistent()}, {"inconsistentEdges", census.inconsistentEdges}};
}

// A volume only where there is one: closed, consistently wound and finite.
json volumeToJson(const EdgeCensus& census, double signedVolume, bool finite) {
    return census.closed() && census.consistent() && finite ? json(std::fabs(signedVolume))
                                                            : json(nullptr);
}

json shellsToJson(const MeshMeasures& mesh) {
    json shells = json::array();
    for (const ShellMeasures& shell : mesh.shells)
        shells.push_back({
            {"triangles", shell.triangles},
            {"closed", shell.census.closed()},
            {"orientation", orientationToJson(shell.census)},
            {"volume", volumeToJson(shell.census, shell.signedVolume, mesh.finite())},
        });
    return shells;
}

json meshToJson(const MeshMeasures& mesh) {
    const bool finite = mesh.finite();
    const EdgeCensus& census = mesh.census;
    // No triangle, no surface: nothing to call closed, wound or enclosing.
    if (mesh.triangles == 0)
        return {
            {"vertices", mesh.vertices},
            {"triangles", 0},
            {"degenerateTriangles", 0},
            {"nonFiniteVertices", mesh.nonFiniteVertices},
            {"boundingBox", nullptr},
            {"area", finite ? json(0.0) : json(nullptr)},
            {"volume", nullptr},
            {"signedVolume", nullptr},
            {"closed", false},
            {"orientation", nullptr},
            {"edges", {{"total", 0}, {"usedByOne", 0}, {"usedByTwo", 0}, {"usedByMore", 0}}},
            {"shells", json::array()},
        };
    return {
        {"vertices", mesh.vertices},
        {"triangles", mesh.triangles},
        {"degenerateTriangles", mesh.degenerateTriangles},
        {"nonFiniteVertices", mesh.nonFiniteVertices},
        // Nothing measured from coordinates that are not finite, no box around no triangle.
        {"boundingBox", finite && mesh.triangles > mesh.degenerateTriangles
                            ? json{{"min", {mesh.lower[0], mesh.lower[1], mesh.lower[2]}},
                                   {"max", {mesh.upper[0], mesh.upper[1], mesh.upper[2]}}}
                            : json(nullptr)},
        {"area", finite ? json(mesh.area) : json(nullptr)},
        {"volume", volumeToJson(census, mesh.signedVolume, finite)},
        {"signedVolume", finite ? json(mesh.signedVolume) : json(nullptr)},
        {"closed", census.closed()},
        {"orientation", orientationToJson(census)},
        {"edges",
         {{"total", census.edges},
          {"usedByOne", census.openEdges},
          {"usedByTwo", census.manifoldEdges},
          {"usedByMore", census.overusedEdges}}},
        {"shells", shellsToJson(mesh)},
    };
}

json cleanupToJson(const CleanupCounts& done) {
    return {
        {"verticesMerged", done.verticesMerged},
        {"degenerateRemoved", done.degenerateRemoved},
        {"duplicatesRemoved", done.duplicatesRemoved},
        {"unusedVerticesRemoved", done.unusedVerticesRemoved},
    };
}

} // namespace

json fileToJson(const FileReport& report, bool withTree) {
    json file = {
        {"path", report.path},
        {"outcome", outcomeName(report.outcome)},
        {"exitStatus", static_cast<int>(exitStatusOf(report))},
        {"log", report.log},
    };
    if (report.classified) {
        file["format"] = report.binary ? "binary" : "ascii";
        file["header"] = report.title;
        file["trianglesRead"] = report.trianglesRead;
        file["verticesRead"] = report.verticesRead;
        if (report.binary)
            file["zeroNormalFacets"] = report.zeroNormalFacets;
    }
    if (report.outcome != Outcome::Complete) {
        json error = {{"reason", report.reason}};
        error["code"] = report.importError;
        if (!report.errorMessage.empty())
            error["message"] = report.errorMessage;
        if (!report.hint.empty())
            error["hint"] = report.hint;
        file["error"] = std::move(error);
    }
    if (report.mesh) {
        if (report.cleanup)
            file["cleanup"] = cleanupToJson(*report.cleanup);
        file["mesh"] = meshToJson(*report.mesh);
        file["warnings"] = report.warnings;
    }
    if (report.output)
        file["output"] = outputToJson(*report.output);
    if (!report.solids.empty()) {
        file["warnings"] = report.warnings;
        file["solids"] = solidsToJson(report, withTree);
    }
    if (report.model) {
        const ModelSummary& model = *report.model;
        json summary = {{"productShapes", model.productShapes}, {"meshes", model.meshCount}};
        if (!model.productName.empty())
            summary["product"] = model.productName;
        if (!model.shapeName.empty())
            summary["shape"] = model.shapeName;
        if (!model.lengthUnit.empty())
            summary["lengthUnit"] = model.lengthUnit;
        file["model"] = std::move(summary);
        if (withTree)
            file["tree"] = treeToJson(model.root);
    }
    return file;
}

json runToJson(const StlOptions& options, const std::vector<json>& files, int exitStatus) {
    return {
        {"tool", "stlio"},
        {"version", STLIO_VERSION},
        {"options",
         {{"wantMergeVertices", options.mergeVertices},
          {"wantDeleteDuplicateTris", options.deleteDuplicates},
          {"mergeVerticesTolerance", floatDecimal(options.tolerance)}}},
        {"files", files},
        {"exitStatus", exitStatus},
    };
}

void printJson(std::FILE* out, const nlohmann::ordered_json& document) {
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    std::fputs(text.c_str(), out);
    std::fputc('\n', out);
}

} // namespace stlio
