// The compiled core of the Python module `stlio`: one import of one file through the stlio tool's
// import floor, as the tool imports it, with the interpreter's lock released, and the mesh of a
// complete model handed to NumPy without a copy; and one mesh written through the tool's writers,
// its shells turned by how they nest as the tool turns them. stlio/__init__.py checks the
// arguments and turns failures into the module's exceptions.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <znBase/Reference.h>
#include <znGeom/CompactMesh.h>
#include <znModelDefn/model.h>
#include <znModelDefn/options.h>

#include "FileImport.h"
#include "JsonReport.h"
#include "MeshAnalysis.h"
#include "MeshOutput.h"
#include "MeshRepair.h"
#include "MeshWriter.h"
#include "OptionGate.h"
#include "RepairWords.h"
#include "ShellNesting.h"

namespace py = pybind11;

namespace {

// Keeps the model, and with it the mesh storage the arrays view, until NumPy lets go of them.
struct HeldModel {
    zn::Reference<znModelDefn::model> model;
    zn::Reference<znGeom::CompactMesh> mesh;
};

// The import settings of the arguments, and the "stl" option group held at them while a Pass
// lives.
struct Options {
    znModelDefn::velmo_options group;
    stlio::ImportSettings settings;

    Options(bool merge, float tolerance, bool removeDuplicates)
        : group{merge, tolerance, removeDuplicates} {
        settings.options = {merge, removeDuplicates, tolerance};
    }
};

py::str decoded(PyObject* text) {
    if (!text)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

// A log line, which holds the file's name as its bytes are: decoded as Python decodes a file
// name (os.fsdecode), so that a name that is not UTF-8 comes back as the str it was given.
py::str nameText(const std::string& bytes) {
    return decoded(
        PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
}

// The words of the report, with any byte that is not UTF-8 replaced, as the tool's JSON has them.
py::str words(const std::string& bytes) {
    return decoded(
        PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "replace"));
}

// The arrays over the mesh's own storage, kept alive by one capsule that holds the model.
py::tuple meshArrays(HeldModel& kept) {
    znGeom::CompactMesh& mesh = *kept.mesh;
    const auto vertices = static_cast<py::ssize_t>(mesh.getNumVertices());
    const auto triangles = static_cast<py::ssize_t>(mesh.getNumTriangles());
    auto* held = new HeldModel{std::move(kept)};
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

// `path` is the file name's bytes, as the system takes them.
py::dict readFile(const std::string& path, bool merge, float tolerance, bool removeDuplicates) {
    Options options(merge, tolerance, removeDuplicates);
    HeldModel kept;
    // Called while the import holds the model: the mesh is the model's, which the model keeps.
    // Nothing else holds the model from here on, so its mesh may be handed out to be written.
    options.settings.keepModel = [&kept](const zn::Reference<znModelDefn::model>& model,
                                         const znGeom::CompactMesh& mesh) {
        kept.model = model;
        kept.mesh = const_cast<znGeom::CompactMesh*>(&mesh);
    };
    stlio::FileReport report;
    {
        py::gil_scoped_release unlocked;
        const stlio::python::OptionGate::Pass pass(options.group);
        report = stlio::importFile(path, options.settings);
    }
    py::dict out;
    out["outcome"] = stlio::outcomeName(report.outcome);
    out["code"] = report.importError;
    out["message"] = words(report.errorMessage);
    out["reason"] = words(report.reason);
    out["hint"] = words(report.hint);
    py::list log;
    for (const std::string& line : report.log)
        log.append(nameText(line));
    out["log"] = log;
    if (report.classified) {
        out["format"] = report.binary ? "binary" : "ascii";
        out["title"] = words(report.title);
        out["triangles_read"] = report.trianglesRead;
        out["vertices_read"] = report.verticesRead;
    }
    if (report.outcome == stlio::Outcome::Complete && kept.model) {
        py::tuple arrays = meshArrays(kept);
        out["vertices"] = arrays[0];
        out["triangles"] = arrays[1];
    }
    return out;
}

// The tool's report of one file, as its JSON text: the same analysis and the same members.
std::string reportFile(const std::string& path, bool merge, float tolerance, bool removeDuplicates,
                       bool tree) {
    const Options options(merge, tolerance, removeDuplicates);
    std::string text;
    {
        py::gil_scoped_release unlocked;
        const stlio::python::OptionGate::Pass pass(options.group);
        text = stlio::fileJsonLine(stlio::importFile(path, options.settings), tree);
    }
    return text;
}

using VertexArray = py::array_t<float, py::array::c_style>;
using TriangleArray = py::array_t<std::int32_t, py::array::c_style>;

// The errno whose text ends the writer's words ("cannot write: No space left on device"), for
// the OSError the module raises; EIO where none does.
int errnoOfWords(const std::string& words) {
    for (int e = 1; e < 200; ++e) {
        const std::string text = std::string(": ") + std::strerror(e);
        if (words.size() >= text.size() &&
            words.compare(words.size() - text.size(), text.size(), text) == 0)
            return e;
    }
    return EIO;
}

// Writes the mesh of `vertices` (V x 3) and `triangles` (T x 3, each index within the
// vertices: __init__.py checks them, and that every vertex is finite) to `path` in `format`, as
// one piece named `name` under the title `title`. The arrays are copied into a mesh of the
// host's while the interpreter's lock is held, so that no thread changes them under the
// analysis; the analysis, which finds each closed, consistently wound shell's nesting, and the
// write run without the lock. Each such shell is written facing the way its nesting asks (a part
// outwards, a void into the void), the others as given.
py::dict writeFile(const std::string& path, const std::string& extension, bool ascii,
                   const VertexArray& vertices, const TriangleArray& triangles,
                   const std::string& name, const std::string& title) {
    const std::optional<stlio::MeshFormat> format = stlio::formatOfPath("." + extension, ascii);
    if (!format)
        throw py::value_error("unknown format " + extension);
    const auto vertexCount = static_cast<int>(vertices.shape(0));
    const auto triangleCount = static_cast<int>(triangles.shape(0));
    const zn::Reference<znGeom::CompactMesh> mesh(new znGeom::CompactMesh(
        vertexCount,
        vertexCount ? reinterpret_cast<const znGeom::MeshVertex*>(vertices.data()) : nullptr,
        nullptr, nullptr, nullptr));
    mesh->resizeTriangleArray(triangleCount);
    if (triangleCount)
        std::memcpy(mesh->getTrianglesRaw(), triangles.data(),
                    3 * static_cast<std::size_t>(triangleCount) * sizeof(std::int32_t));
    stlio::OutputRecord record;
    std::string failure;
    {
        py::gil_scoped_release unlocked;
        std::vector<std::uint32_t> shellOf;
        stlio::MeshMeasures measures = stlio::measureMesh(*mesh, shellOf);
        stlio::applyNesting(stlio::nestShells(*mesh, measures, shellOf), measures);
        const std::vector<unsigned char> flip = stlio::outwardFlips(measures, shellOf, record);
        const stlio::MeshPiece piece = stlio::viewPiece(name, *mesh, flip);
        failure = stlio::writeMesh(path, *format, {&piece, 1}, title);
    }
    if (!failure.empty()) {
        const int error = errnoOfWords(failure);
        PyErr_SetObject(
            PyExc_OSError,
            py::make_tuple(error, py::str(failure),
                           py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefaultAndSize(
                               path.data(), static_cast<Py_ssize_t>(path.size()))))
                .ptr());
        throw py::error_already_set();
    }
    py::dict out;
    out["triangles"] = triangleCount;
    out["shells"] = record.shells;
    out["shells_turned"] = record.shellsTurned;
    out["voids_turned"] = record.voidsTurned;
    out["shells_as_given"] = record.shellsAsImported;
    return out;
}

// Repairs the mesh of `vertices` and `triangles` (checked by __init__.py as for writeFile) as
// stlio --repair does, without the interpreter's lock: the repaired arrays, which own their
// storage, and the tool's JSON object "repair" as text.
py::tuple repairArrays(const VertexArray& vertices, const TriangleArray& triangles,
                       std::optional<double> crackTolerance, long long maxHoleEdges,
                       long long removeFragments) {
    auto* mesh = new stlio::RepairMesh;
    const py::capsule owner(mesh, [](void* p) { delete static_cast<stlio::RepairMesh*>(p); });
    mesh->vertices.assign(vertices.data(), vertices.data() + 3 * vertices.shape(0));
    mesh->triangles.assign(triangles.data(), triangles.data() + 3 * triangles.shape(0));
    stlio::RepairOptions options;
    options.crackTolerance = crackTolerance;
    options.maxHoleEdges = maxHoleEdges;
    options.removeFragmentsBelow = removeFragments;
    std::string text;
    {
        py::gil_scoped_release unlocked;
        const stlio::RepairReport report = stlio::repairMesh(*mesh, options);
        stlio::JsonWriter json(text, stlio::JsonWriter::compact);
        stlio::writeRepairJson(json, report);
    }
    static float noVertex[3];
    static std::int32_t noTriangle[3];
    const auto vertexCount = static_cast<py::ssize_t>(mesh->vertices.size() / 3);
    const auto triangleCount = static_cast<py::ssize_t>(mesh->triangles.size() / 3);
    py::array_t<float> vertexArray({vertexCount, py::ssize_t{3}},
                                   vertexCount ? mesh->vertices.data() : noVertex, owner);
    py::array_t<std::int32_t> triangleArray({triangleCount, py::ssize_t{3}},
                                            triangleCount ? mesh->triangles.data() : noTriangle,
                                            owner);
    return py::make_tuple(vertexArray, triangleArray, text);
}

} // namespace

PYBIND11_MODULE(_stlio, module) {
    module.doc() = "The compiled core of stlio: use the functions of the stlio package.";
    // pybind11 imports NumPy at the first array it makes, which would put NumPy's own start
    // (about 45 ms of user and 15 ms of system time) inside the first read of every process;
    // importing it here puts it in `import stlio`, where a module built on NumPy is expected to
    // pay it, and a missing NumPy fails the import rather than a read.
    py::module_::import("numpy");
    // The path is bytes, the file name as the system takes it: stlio/__init__.py encodes a str
    // as os.fsencode does and refuses a zero byte, which would end the name early.
    module.def(
        "read_file",
        [](const py::bytes& path, bool merge, float tolerance, bool removeDuplicates) {
            return readFile(std::string(path), merge, tolerance, removeDuplicates);
        },
        py::arg("path"), py::arg("merge"), py::arg("tolerance"), py::arg("remove_duplicates"),
        "Imports one STL file as the stlio tool does; returns a dict of the outcome, the reason "
        "and hint of a failure, the log lines, the title and counts of a classified file and, for "
        "a complete model, vertex and triangle arrays over the model's mesh.");
    module.def(
        "report_file",
        [](const py::bytes& path, bool merge, float tolerance, bool removeDuplicates, bool tree) {
            return reportFile(std::string(path), merge, tolerance, removeDuplicates, tree);
        },
        py::arg("path"), py::arg("merge"), py::arg("tolerance"), py::arg("remove_duplicates"),
        py::arg("tree"), "The stlio tool's JSON report of one file, as text.");
    module.def(
        "write_file",
        [](const py::bytes& path, const std::string& extension, bool ascii,
           const VertexArray& vertices, const TriangleArray& triangles, const py::bytes& name,
           const py::bytes& title) {
            return writeFile(std::string(path), extension, ascii, vertices, triangles,
                             std::string(name), std::string(title));
        },
        py::arg("path"), py::arg("extension"), py::arg("ascii"), py::arg("vertices"),
        py::arg("triangles"), py::arg("name"), py::arg("title"),
        "Writes vertex and triangle arrays through the stlio tool's writers, each closed shell "
        "turned by its nesting; returns a dict of the triangle and shell counts.");
    module.def("repair_arrays", &repairArrays, py::arg("vertices"), py::arg("triangles"),
               py::arg("crack_tolerance"), py::arg("max_hole_edges"), py::arg("remove_fragments"),
               "Repairs vertex and triangle arrays as stlio --repair does; returns the repaired "
               "arrays and the tool's JSON object \"repair\" as text.");
}
