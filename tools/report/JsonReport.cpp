/*
 * Writes file reports as JSON through a JsonWriter, which emits as it is called, so the order of
 * the calls is the order of the members. Most helpers write only a value and rely on the caller
 * having just written its key; writeEdges() and writeShells() write their own. writeFileMembers()
 * puts a file's object together, and the run document, a solid's object and a single line all
 * share it. beginRunJson() and endRunJson() must enclose the file objects of a run.
 */
#include "JsonReport.h"

#include <cmath>

#include "PartsJson.h"
#include "PathText.h"
#include "RepairWords.h"
#include "ReportWords.h"

namespace stlio {

namespace {

// Recurses as deep as the tree goes. Empty names, details and child lists are left out, so a
// reader has to take a missing member as empty.
void writeTree(JsonWriter& json, const TreeNode& node) {
    json.beginObject().member("role", node.role).member("class", node.className);
    if (!node.name.empty())
        json.member("name", node.name);
    if (!node.detail.empty())
        json.member("detail", node.detail);
    if (!node.children.empty()) {
        json.key("children").beginArray();
        for (const TreeNode& child : node.children)
            writeTree(json, child);
        json.endArray();
    }
    json.endObject();
}

void writeOrientation(JsonWriter& json, const EdgeCensus& census) {
    json.beginObject()
        .member("consistent", census.consistent())
        .member("inconsistentEdges", census.inconsistentEdges)
        .endObject();
}

// A volume only where there is one: closed, consistently wound and finite.
void writeVolume(JsonWriter& json, const EdgeCensus& census, double signedVolume, bool finite) {
    // The absolute value is written because a closed surface wound inwards has a negative signed
    // volume. Without closure or consistent winding the sum encloses nothing definite, hence null
    // and not 0.
    if (census.closed() && census.consistent() && finite)
        json.value(std::fabs(signedVolume));
    else
        json.value(nullptr);
}

// A measure of finite coordinates; null where a coordinate is not finite.
void writeMeasure(JsonWriter& json, bool finite, double measure) {
    if (finite)
        json.value(measure);
    else
        json.value(nullptr);
}

// The four counts have the same type, so the compiler won't notice a swap. For a closed cube of 12
// triangles they are 18, 0, 18, 0: 36 triangle sides, each edge shared by two.
void writeEdges(JsonWriter& json, long long total, long long one, long long two, long long more) {
    json.key("edges")
        .beginObject()
        .member("total", total)
        .member("usedByOne", one)
        .member("usedByTwo", two)
        .member("usedByMore", more)
        .endObject();
}

void writeShells(JsonWriter& json, const MeshMeasures& mesh) {
    json.key("shells").beginArray();
    for (const ShellMeasures& shell : mesh.shells) {
        json.beginObject()
            .member("triangles", shell.triangles)
            .member("closed", shell.census.closed())
            .key("orientation");
        writeOrientation(json, shell.census);
        json.key("volume");
        // Finiteness is asked of the whole mesh, not of the shell: one non-finite vertex anywhere
        // makes the volume of each shell null.
        writeVolume(json, shell.census, shell.signedVolume, mesh.finite());
        // Written only when true; a shell without this member is not a void.
        if (shell.isVoid())
            json.member("void", true);
        json.endObject();
    }
    json.endArray();
}

void writeMesh(JsonWriter& json, const MeshMeasures& mesh) {
    const bool finite = mesh.finite();
    const EdgeCensus& census = mesh.census;
    json.beginObject().member("vertices", mesh.vertices);
    // No triangle, no surface: nothing to call closed, wound or enclosing.
    if (mesh.triangles == 0) {
        // This branch writes the same members in the same order as the one below, so readers find
        // one shape whatever the mesh holds. A member added to one has to be added to the other.
        json.member("triangles", 0)
            .member("degenerateTriangles", 0)
            .member("nonFiniteVertices", mesh.nonFiniteVertices)
            .member("boundingBox", nullptr)
            .key("area");
        writeMeasure(json, finite, 0.0);
        json.member("volume", nullptr)
            .member("signedVolume", nullptr)
            .member("closed", false)
            .member("orientation", nullptr);
        writeEdges(json, 0, 0, 0, 0);
        json.key("shells").beginArray().endArray().endObject();
        return;
    }
    json.member("triangles", mesh.triangles)
        .member("degenerateTriangles", mesh.degenerateTriangles)
        .member("nonFiniteVertices", mesh.nonFiniteVertices)
        .key("boundingBox");
    // Nothing measured from coordinates that are not finite, no box around no triangle.
    if (finite && mesh.triangles > mesh.degenerateTriangles) {
        json.beginObject();
        // The pairs hold pointers to the corners, so nothing is copied, and give "min" before
        // "max".
        for (const auto& [name, corner] : {std::pair{"min", &mesh.lower}, {"max", &mesh.upper}}) {
            json.key(name).beginArray();
            for (const double coordinate : *corner)
                json.value(coordinate);
            json.endArray();
        }
        json.endObject();
    } else {
        json.value(nullptr);
    }
    json.key("area");
    writeMeasure(json, finite, mesh.area);
    // The volume of the solid as its shells nest; the signed volume as the shells are wound.
    json.key("volume");
    writeVolume(json, census, mesh.nested ? mesh.partVolume : mesh.signedVolume, finite);
    json.key("signedVolume");
    // Needs only finite coordinates: an open mesh has a number here while its "volume" is null.
    writeMeasure(json, finite, mesh.signedVolume);
    json.member("closed", census.closed()).key("orientation");
    writeOrientation(json, census);
    writeEdges(json, census.edges, census.openEdges, census.manifoldEdges, census.overusedEdges);
    writeShells(json, mesh);
    json.endObject();
}

// "degenerateRemoved" covers both the triangles the file wrote with two equal corners and those
// the merge tolerance collapsed.
void writeCleanup(JsonWriter& json, const CleanupCounts& done) {
    json.beginObject()
        .member("verticesMerged", done.verticesMerged)
        .member("degenerateRemoved", done.degenerateRemoved)
        .member("duplicatesRemoved", done.duplicatesRemoved)
        .member("unusedVerticesRemoved", done.unusedVerticesRemoved)
        .endObject();
}

// "reason" and "code" are present in each error, with code 0 where the importer gave none; the
// message and the hint appear only when they hold text.
void writeError(JsonWriter& json, const FileReport& report) {
    json.beginObject().member("reason", report.reason).member("code", report.importError);
    if (!report.errorMessage.empty())
        json.member("message", report.errorMessage);
    if (!report.hint.empty())
        json.member("hint", report.hint);
    json.endObject();
}

void writeModel(JsonWriter& json, const ModelSummary& model) {
    json.beginObject()
        .member("productShapes", model.productShapes)
        .member("meshes", model.meshCount);
    if (!model.productName.empty())
        json.member("product", model.productName);
    if (!model.shapeName.empty())
        json.member("shape", model.shapeName);
    if (!model.lengthUnit.empty())
        json.member("lengthUnit", model.lengthUnit);
    json.endObject();
}

} // namespace

void writePathBytes(JsonWriter& json, std::string_view name, const std::string& path) {
    // The key is built from the member's name, "path" giving "pathBytes", so it has to be called
    // right after that member and inside the same object.
    if (!isUtf8(path))
        json.member(std::string(name) + "Bytes", base64(path));
}

void writeFileMembers(JsonWriter& json, const FileReport& report, bool withTree) {
    json.member("path", report.path);
    writePathBytes(json, "path", report.path);
    // The form that takes the report is used, so an empty solid reads "empty" although its outcome
    // is Complete.
    json.member("outcome", outcomeName(report))
        .member("exitStatus", static_cast<int>(exitStatusOf(report)))
        .key("log")
        .strings(report.log);
    if (report.classified) {
        json.member("format", report.binary ? "binary" : "ascii")
            .member("header", report.title)
            .member("trianglesRead", report.trianglesRead)
            .member("verticesRead", report.verticesRead);
        if (report.binary)
            json.member("zeroNormalFacets", report.zeroNormalFacets);
    }
    // Depends on the outcome alone: a complete file whose output could not be written has exit
    // status 1 but no "error" member.
    if (report.outcome != Outcome::Complete) {
        json.key("error");
        writeError(json, report);
    }
    // The warnings follow the mesh where there is one, and come before the solids otherwise.
    if (report.mesh) {
        if (report.cleanup) {
            json.key("cleanup");
            writeCleanup(json, *report.cleanup);
        }
        json.key("mesh");
        writeMesh(json, *report.mesh);
        json.key("warnings").strings(report.warnings);
    }
    if (report.repair) {
        json.key("repair");
        writeRepairJson(json, *report.repair);
    }
    if (report.output) {
        json.key("output");
        writeOutputJson(json, *report.output);
    }
    if (!report.solids.empty()) {
        // The opposite of the condition under which the mesh block wrote "warnings", so the key
        // cannot appear twice in one object.
        if (!report.mesh)
            json.key("warnings").strings(report.warnings);
        json.key("solids");
        // Each solid's object is built from writeFileMembers() again, so `withTree` is passed on
        // to reach the solids' trees.
        writeSolidsJson(json, report, withTree);
        json.key("outside");
        writeOutsideJson(json, report);
    }
    if (report.model) {
        json.key("model");
        writeModel(json, *report.model);
        if (withTree) {
            json.key("tree");
            writeTree(json, report.model->root);
        }
    }
}

void writeFileJson(JsonWriter& json, const FileReport& report, bool withTree) {
    json.beginObject();
    writeFileMembers(json, report, withTree);
    json.endObject();
}

// Returns with the outer object and the array "files" still open. These two levels are what
// runJsonFileDepth counts, so nesting the array deeper means changing that constant too.
void beginRunJson(JsonWriter& json, const StlOptions& options) {
    json.beginObject()
        .member("tool", "stlio")
        .member("version", STLIO_VERSION)
        .key("options")
        .beginObject()
        .member("wantMergeVertices", options.mergeVertices)
        .member("wantDeleteDuplicateTris", options.deleteDuplicates)
        .member("mergeVerticesTolerance", floatDecimal(options.tolerance))
        .endObject()
        .key("files")
        .beginArray();
}

// The status comes last because it is settled only when the last file is done.
void endRunJson(JsonWriter& json, int exitStatus) {
    json.endArray().member("exitStatus", exitStatus).endObject().endLine();
}

std::string fileJsonInRun(const FileReport& report, bool withTree) {
    std::string text;
    JsonWriter json(text, runJsonIndent, runJsonFileDepth);
    // The writer starts at the depth the object has in the run's document, so at two spaces a
    // level its members are indented by six, as if written there directly.
    writeFileJson(json, report, withTree);
    return text;
}

std::string fileJsonLine(const FileReport& report, bool withTree) {
    std::string text;
    // The same members as in the run's document; only the layout differs, as one object has to
    // stay on one line.
    JsonWriter json(text, JsonWriter::compact);
    writeFileJson(json, report, withTree);
    return text;
}

} // namespace stlio
