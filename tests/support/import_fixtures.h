#pragma once

// Fixtures shared by the importer's test suites: log capture, temporary files, the "stl" option
// group, and an importer that exposes its protected state.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <znBase/AppOutput.h>
#include <znBase/Filename.h>
#include <znModelDefn/options.h>

#include "stlImport.h"
#include "stl_bytes.h"

namespace stltest {

// Collects every text written on the host's message stream while it lives.
class LogCapture {
public:
    LogCapture() {
        znOS::AppOutput::getInstance()->message.setHandler(
            [this](const char* text) { lines.emplace_back(text); });
    }
    ~LogCapture() { znOS::AppOutput::getInstance()->message.setHandler({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void clear() { lines.clear(); }
    std::string joined() const {
        std::string all;
        for (const auto& line : lines)
            all += line;
        return all;
    }

    std::vector<std::string> lines;
};

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stlio-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }

    // Writes `bytes` to a new file `name` and returns its path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string file = path(name);
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out)
            std::abort();
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        return file;
    }

private:
    std::filesystem::path root;
};

// Installs the "stl" option group for the life of the object, restoring the absence of one after.
class StlOptions {
public:
    explicit StlOptions(const znModelDefn::velmo_options& values) {
        record = znModelDefn::velmo_option_manager::getInstance().setOptions("stl", values);
    }
    ~StlOptions() { znModelDefn::velmo_option_manager::getInstance().removeOptions("stl"); }
    StlOptions(const StlOptions&) = delete;
    StlOptions& operator=(const StlOptions&) = delete;

    znModelDefn::velmo_options* record;
};

inline znOS::Filename filenameOf(const std::string& path) {
    return znOS::Filename(znString::IString(path.c_str()));
}

// An importer whose protected steps and fields a test may reach.
class ExposedImport : public znTranslatorStl::stlImport {
public:
    using stlImport::closeSTLFile;
    using stlImport::createRepresentationContext;
    using stlImport::createVelmoModel;
    using stlImport::importAsciiSTL;
    using stlImport::importBinarySTL;
    using stlImport::mergeSTLData;
    using stlImport::openSTLFile;
    using stlImport::processProduct;
    using stlImport::processShapeRepresentation;
    using stlImport::processSTLFile;
    using stlImport::stlImport;

    using stlImport::baseModel;
    using stlImport::error;
    using stlImport::errorText;
    using stlImport::file;
    using stlImport::filename;
    using stlImport::finalized;
    using stlImport::hasErrorText;
    using stlImport::header;
    using stlImport::importError;
    using stlImport::isBinary;
    using stlImport::layerSet;
    using stlImport::mesh;
    using stlImport::options;
    using stlImport::productName;
    using stlImport::styleSet;
    using stlImport::tolerance;
    using stlImport::triangleCount;
    using stlImport::vertexCount;
};

// The mesh an importer holds, as flat arrays: x, y, z per vertex and three indices per triangle.
inline std::vector<float> vertices(const ExposedImport& importer) {
    const float* raw = importer.mesh->getVerticesRaw();
    return {raw, raw + 3 * importer.mesh->getNumVertices()};
}

inline std::vector<int> triangles(const ExposedImport& importer) {
    const int* raw = importer.mesh->getTrianglesRaw();
    return {raw, raw + 3 * importer.mesh->getNumTriangles()};
}

} // namespace stltest
