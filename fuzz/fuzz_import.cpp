// Fuzz target: any bytes, written to a file and imported as STL, through importSTLFile and twice
// in a row through one reused importer (the input, then the input with its first byte changed).
// The reused importer merges with a tolerance picked by the input's last byte.
// Beyond the sanitizers it checks that no counted object outlives the import, that no stream on
// the files stays open, and that the outcome and the mesh are consistent.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <znBase/AppOutput.h>
#include <znBase/ReferenceCount.h>
#include <znModelDefn/options.h>

#include "descriptor_count.h"
#include "import_fixtures.h"
#include "mesh_invariants.h"
#include "stlImport.h"

namespace {

using stltest::ExposedImport;
using znModelDefn::model;
using znTranslatorStl::Reference;

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz_import: %s (%s)\n", what, #condition);                      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A folder of its own, made once per process and removed when it exits normally; the two input
// files live in it.
struct Workspace {
    std::string folder;
    std::string first;
    std::string second;
};

const Workspace& workspace() {
    static const Workspace space = [] {
        char pattern[] = "/tmp/stlio-fuzz-XXXXXX";
        if (!::mkdtemp(pattern))
            std::abort();
        return Workspace{pattern, std::string(pattern) + "/first.stl",
                         std::string(pattern) + "/second.stl"};
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::remove(space.first.c_str());
                                          std::remove(space.second.c_str());
                                          ::rmdir(space.folder.c_str());
                                      }) == 0;
    (void)removedAtExit;
    return space;
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        std::abort();
    if (size && std::fwrite(data, 1, size, out) != size)
        std::abort();
    std::fclose(out);
}

// True when a descriptor of the process still refers to a file of the workspace.
bool streamLeftOpen() {
    return stltest::openDescriptors(workspace().folder) > 0;
}

void setCleanup(bool merge, bool deleteDuplicates) {
    znModelDefn::velmo_options values;
    values.wantMergeVertices = merge;
    values.wantDeleteDuplicateTris = deleteDuplicates;
    znModelDefn::velmo_option_manager::getInstance().setOptions("stl", values);
}

// The reused importer's tolerance, picked by the input's last byte: the default, zero, negative,
// NaN, infinite and huge ones all reach the clean-up of a real import.
float toleranceFor(const std::uint8_t* data, std::size_t size) {
    const float table[] = {1.0e-5f,
                           0.0f,
                           -1.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           3.0e38f,
                           0.5f};
    return size ? table[data[size - 1] % (sizeof table / sizeof table[0])] : table[0];
}

int productsOf(const Reference<model>& result) {
    return result ? result->modelProduct.getNumProductShapes() : -1;
}

void checkInvariant(const std::string& violation) {
    if (!violation.empty()) {
        std::fprintf(stderr, "fuzz_import: mesh %s\n", violation.c_str());
        std::abort();
    }
}

// The importer's state after an import that got past opening.
void checkImported(const ExposedImport& importer, const Reference<model>& result, bool merged) {
    FUZZ_CHECK(result && result->getDefinition(), "an opened file gives a model with definition");
    const int products = productsOf(result);
    FUZZ_CHECK(products == 0 || products == 1, "at most one product");
    if (products == 0) {
        // Reading failed: the raw mesh, if any, must still bound what the reader stored.
        if (importer.mesh)
            FUZZ_CHECK(importer.vertexCount <= importer.mesh->getNumVertices(),
                       "reader stored more vertices than its mesh holds");
        return;
    }
    FUZZ_CHECK(importer.mesh, "a product needs a mesh");
    FUZZ_CHECK(importer.vertexCount == 3 * importer.triangleCount,
               "a full read stores three vertices per triangle");
    const znGeom::CompactMesh& mesh = *importer.mesh;
    FUZZ_CHECK(mesh.getNumVertices() <= importer.vertexCount, "clean-up added vertices");
    FUZZ_CHECK(mesh.getNumTriangles() <= importer.triangleCount, "clean-up added triangles");
    checkInvariant(meshcheck::indicesInRange(mesh));
    checkInvariant(meshcheck::noRepeatedCorner(mesh));
    if (!merged)
        checkInvariant(meshcheck::everyVertexUsed(mesh));
}

// What the import told about the file agrees with its outcome and with the bytes.
void checkFacts(const znTranslatorStl::stlFacts& facts, const std::uint8_t* data, std::size_t size,
                int products) {
    using znTranslatorStl::stlFailure;
    FUZZ_CHECK((facts.failure == stlFailure::none) == (products == 1),
               "a failure reason exactly when there is no complete model");
    FUZZ_CHECK(facts.size == size, "the size is the file's");
    FUZZ_CHECK(facts.lead ==
                   std::string(reinterpret_cast<const char*>(data), size < 84 ? size : 84),
               "the lead is the file's first bytes");
    FUZZ_CHECK(facts.cornersStored / 3 == facts.facetsStored, "facets counted from their corners");
    FUZZ_CHECK(facts.facetsStored <= facts.facetsExpected, "more facets stored than sized for");
    FUZZ_CHECK(facts.zeroNormalFacets <= facts.facetsStored, "more zero normals than facets");
    FUZZ_CHECK(facts.failureByte < static_cast<std::int64_t>(size), "a failure beyond the file");
    std::uint64_t previousEnd = 0;
    for (const znTranslatorStl::stlSolid& solid : facts.solids) {
        FUZZ_CHECK(previousEnd <= solid.firstByte && solid.firstByte < solid.endByte &&
                       solid.endByte <= size,
                   "solids in order within the file");
        FUZZ_CHECK(0 < solid.firstLine && solid.firstLine <= solid.lastLine,
                   "a solid's lines in order");
        previousEnd = solid.endByte;
    }
}

// The same bytes as a range of an anonymous file, behind bytes that are not part of it: the
// import in place tells the same as the import of the named file.
void checkRangeImport(const std::uint8_t* data, std::size_t size,
                      const znTranslatorStl::stlFacts& named, int products) {
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "memfd_create");
    const std::string before = "solid x\n";
    FUZZ_CHECK(::write(fd, before.data(), before.size()) == static_cast<ssize_t>(before.size()) &&
                   (size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size)) &&
                   ::write(fd, "endsolid\n", 9) == 9,
               "memfd write");
    {
        znTranslatorStl::stlImport importer;
        const Reference<model> result =
            importer.importSTL({fd, before.size(), size}, stltest::filenameOf("range.stl"));
        const znTranslatorStl::stlFacts& facts = importer.getFacts();
        FUZZ_CHECK(productsOf(result) == products, "the range import's outcome differs");
        FUZZ_CHECK(facts.failure == named.failure && facts.form == named.form &&
                       facts.title == named.title && facts.facetsStored == named.facetsStored &&
                       facts.zeroNormalFacets == named.zeroNormalFacets &&
                       facts.solids.size() == named.solids.size() &&
                       facts.failureLine == named.failureLine,
                   "the range import tells otherwise");
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});
    setCleanup(true, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Workspace& space = workspace();
    writeFile(space.first, data, size);
    std::string changed(reinterpret_cast<const char*>(data), size);
    if (changed.empty())
        changed.push_back('s');
    else
        changed[0] = static_cast<char>(changed[0] ^ 0x20);
    writeFile(space.second, reinterpret_cast<const std::uint8_t*>(changed.data()), changed.size());

    const long liveBefore = zn::ReferenceCount::liveObjects();
    const znOS::Filename first = stltest::filenameOf(space.first);
    const znOS::Filename second = stltest::filenameOf(space.second);

    int oneShotProducts;
    {
        setCleanup(true, true);
        const Reference<model> result = znTranslatorStl::importSTLFile(first);
        oneShotProducts = productsOf(result);
    }
    FUZZ_CHECK(!streamLeftOpen(), "importSTLFile left a stream open");
    FUZZ_CHECK(zn::ReferenceCount::liveObjects() == liveBefore,
               "importSTLFile left counted objects behind");

    {
        ExposedImport importer;
        importer.setTolerance(toleranceFor(data, size));
        setCleanup(true, false);
        const Reference<model> firstResult = importer.importSTL(first);
        const int firstError = importer.getError();
        FUZZ_CHECK(!firstResult == (firstError != 0), "null model exactly when opening failed");
        FUZZ_CHECK(firstError == 0 || firstError == 1 || firstError == 3 || firstError == 4,
                   "opening error outside its codes");
        FUZZ_CHECK(productsOf(firstResult) == oneShotProducts,
                   "importer and importSTLFile disagree on the outcome");
        if (firstResult) {
            checkImported(importer, firstResult, true);
            checkFacts(importer.getFacts(), data, size, productsOf(firstResult));
            checkRangeImport(data, size, importer.getFacts(), productsOf(firstResult));
        }
        FUZZ_CHECK(!streamLeftOpen(), "first import left a stream open");

        setCleanup(false, true);
        const Reference<model> secondResult = importer.importSTL(second);
        const int secondError = importer.getError();
        FUZZ_CHECK(secondError == 0 || secondError == 1 || secondError == 3 || secondError == 4,
                   "opening error outside its codes");
        if (secondError != firstError) {
            FUZZ_CHECK(secondError != 0, "a later import cleared the error code");
            FUZZ_CHECK(secondResult.get() == firstResult.get(),
                       "a failed opening must return the previous model");
        } else if (secondResult && secondResult.get() != firstResult.get()) {
            checkImported(importer, secondResult, false);
        }
        FUZZ_CHECK(!streamLeftOpen(), "second import left a stream open");
    }
    FUZZ_CHECK(zn::ReferenceCount::liveObjects() == liveBefore,
               "the reused importer left counted objects behind");
    return 0;
}
