// The compiled core of the Python module `stlio`: one import of one file through the library,
// with the interpreter's lock released, and its mesh handed to NumPy without a copy.
// stlio/__init__.py checks the arguments and turns failures into the module's exceptions.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znModelDefn/model.h>

#include "FileImport.h"
#include "JsonReport.h"
#include "LogLines.h"
#include "OptionGate.h"
#include "stlImport.h"

namespace py = pybind11;

namespace {

// The importer, opened for what it keeps about the file in its protected fields.
class ModuleImport : public znTranslatorStl::stlImport {
public:
    bool readBinary() const noexcept { return isBinary; }
    const char* headerText() const noexcept { return header.c_str(); }
    zn::Reference<znGeom::CompactMesh> cleanedMesh() const { return mesh; }
    // A binary file's facet count as its header gives it, 0 to 2^32 - 1.
    long long headerFacets() const noexcept {
        return static_cast<long long>(static_cast<unsigned>(triangleCount));
    }
};

// What an import gives Python. `outcome` is "complete", "not opened", "malformed" or
// "too large"; the arrays are set only for a complete model.
struct ImportOutcome {
    std::string outcome;
    int code = 0;
    std::string message;
    std::vector<std::string> log;
    std::string format; // "binary" or "ascii", once the file was classified
    std::string header; // the importer's header text: the first bytes, up to a zero byte
    zn::Reference<znModelDefn::model> model;
    zn::Reference<znGeom::CompactMesh> mesh;
};

// Keeps the model, and with it the mesh storage the arrays view, until NumPy lets go of them.
struct HeldModel {
    zn::Reference<znModelDefn::model> model;
    zn::Reference<znGeom::CompactMesh> mesh;
};

ImportOutcome importFile(const std::string& path, const znModelDefn::velmo_options& options) {
    ImportOutcome result;
    stlio::LogLines log; // this thread's lines, whatever other threads import meanwhile
    {
        stlio::python::OptionGate::Pass pass(options);
        ModuleImport importer;
        importer.mergeVerticesTolerance(); // the group's tolerance, logged and used
        result.model = importer.importSTL(znOS::Filename{znString::IString(path.c_str())});
        result.code = importer.getError();
        result.message = importer.getImportErrorMessage().c_str();
        if (result.model) {
            result.format = importer.readBinary() ? "binary" : "ascii";
            result.header = importer.headerText();
            if (result.model->modelProduct.getNumProductShapes() > 0 && importer.cleanedMesh()) {
                result.outcome = "complete";
                result.mesh = importer.cleanedMesh();
            } else if (importer.readBinary() && importer.headerFacets() > INT_MAX / 3) {
                result.outcome = "too large";
            } else {
                result.outcome = "malformed";
            }
        } else {
            result.outcome = "not opened";
        }
    }
    result.log = log.take();
    if (result.outcome != "complete")
        result.model = nullptr; // a failed import hands nothing to Python
    return result;
}

// The arrays over the mesh's own storage, kept alive by one capsule that holds the model.
py::tuple meshArrays(ImportOutcome& result) {
    znGeom::CompactMesh& mesh = *result.mesh;
    const auto vertices = static_cast<py::ssize_t>(mesh.getNumVertices());
    const auto triangles = static_cast<py::ssize_t>(mesh.getNumTriangles());
    auto* held = new HeldModel{std::move(result.model), std::move(result.mesh)};
    const py::capsule owner(held, [](void* p) { delete static_cast<HeldModel*>(p); });
    // An empty mesh may have no storage at all; NumPy still wants a valid address.
    static float noVertex[3];
    static unsigned noTriangle[3];
    float* vertexData = vertices ? mesh.getVerticesRaw() : noVertex;
    // Indices are stored as int; a kept triangle's are never negative, so the same bytes read
    // as unsigned 32-bit integers.
    auto* triangleData =
        triangles ? reinterpret_cast<unsigned*>(mesh.getTrianglesRaw()) : noTriangle;
    // Nothing but these arrays reaches the model, so they may be written like any others.
    py::array_t<float> vertexArray({vertices, py::ssize_t{3}}, vertexData, owner);
    py::array_t<unsigned> triangleArray({triangles, py::ssize_t{3}}, triangleData, owner);
    return py::make_tuple(vertexArray, triangleArray);
}

py::dict readFile(const std::string& path, bool merge, float tolerance, bool removeDuplicates) {
    const znModelDefn::velmo_options options{merge, tolerance, removeDuplicates};
    ImportOutcome result;
    {
        py::gil_scoped_release unlocked;
        result = importFile(path, options);
    }
    py::dict out;
    out["outcome"] = result.outcome;
    out["code"] = result.code;
    out["message"] = result.message;
    out["log"] = result.log;
    out["format"] = result.format.empty() ? py::object(py::none()) : py::str(result.format);
    out["header"] = py::bytes(result.header);
    if (result.outcome == "complete") {
        py::tuple arrays = meshArrays(result);
        out["vertices"] = arrays[0];
        out["triangles"] = arrays[1];
    }
    return out;
}

// The tool's report of one file, as its JSON text: the same analysis and the same members.
std::string reportFile(const std::string& path, bool merge, float tolerance, bool removeDuplicates,
                       bool tree) {
    const znModelDefn::velmo_options options{merge, tolerance, removeDuplicates};
    std::string text;
    {
        py::gil_scoped_release unlocked;
        stlio::ImportSettings settings;
        settings.options = {merge, removeDuplicates, tolerance};
        stlio::python::OptionGate::Pass pass(options);
        text = stlio::fileJsonLine(stlio::importFile(path, settings), tree);
    }
    return text;
}

} // namespace

PYBIND11_MODULE(_stlio, module) {
    module.doc() = "The compiled core of stlio: use the functions of the stlio package.";
    // pybind11 imports NumPy at the first array it makes, which would put NumPy's own start
    // (about 45 ms of user and 15 ms of system time) inside the first read of every process;
    // importing it here puts it in `import stlio`, where a module built on NumPy is expected to
    // pay it, and a missing NumPy fails the import rather than a read.
    py::module_::import("numpy");
    module.def("read_file", &readFile, py::arg("path"), py::arg("merge"), py::arg("tolerance"),
               py::arg("remove_duplicates"),
               "Imports one STL file; returns a dict of the outcome, the log lines and, for a "
               "complete model, vertex and triangle arrays over the model's mesh.");
    module.def("report_file", &reportFile, py::arg("path"), py::arg("merge"), py::arg("tolerance"),
               py::arg("remove_duplicates"), py::arg("tree"),
               "The stlio tool's JSON report of one file, as text.");
}
