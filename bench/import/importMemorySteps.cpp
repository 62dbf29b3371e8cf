// stlio_import_memory: the time and peak resident memory of one import in a fresh process, and
// with --steps the peak of each step of a default import, so that the step that sets the peak and
// the arrays live in it can be found. Every figure is above the process's resident size before
// the import, in bytes per facet and as a multiple of the 48-byte triangle soup.
//
//   stlio_import_memory FILE [--steps]

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>

#include <znBase/AppOutput.h>
#include <znBase/Filename.h>
#include <znBase/IString.h>
#include <znBase/List.h>
#include <znBase/Progress.h>
#include <znGeom/MeshAdjTris.h>
#include <znGeom/MeshAlgorithms.h>
#include <znGeom/MeshMerge.h>
#include <znGeom/MeshPlacement.h>

#include "ProcessMemory.h"
#include "stlErrors.h"
#include "stlImport.h"

namespace {

class Report {
public:
    explicit Report(long startKb) : startKb(startKb) {}
    void facets(int count) { facetCount = count > 0 ? count : 1; }
    // One line: the peak since the last line and the resident size now, above the start.
    void step(const char* name) {
        const long peak = stliobench::statusKb("VmHWM") - startKb,
                   now = stliobench::statusKb("VmRSS") - startKb;
        std::printf("%-28s peak %8.1f MiB %6.2f B/facet %5.3fx soup   after %8.1f MiB\n", name,
                    peak / 1024.0, perFacet(peak), perFacet(peak) / 48, now / 1024.0);
        stliobench::resetPeakMemory();
    }

private:
    double perFacet(long kb) const { return kb * 1024.0 / facetCount; }
    long startKb;
    int facetCount = 1;
};

// Runs the reading and the clean-up of a default import one step at a time; the model, which
// adds little, is left out.
class SteppedImport : public znTranslatorStl::stlImport {
public:
    int facetsRead() const { return triangleCount; }
    int verticesAfter() const { return mesh ? mesh->getNumVertices() : -1; }
    int trianglesAfter() const { return mesh ? mesh->getNumTriangles() : -1; }

    bool run(const znOS::Filename& name, Report& report) {
        filename = name;
        vertexCount = 0;
        triangleCount = 0;
        if (!openSTLFile())
            return false;
        createVelmoModel();
        const int error = processSTLFile();
        closeSTLFile();
        report.facets(triangleCount);
        report.step("read");
        if (error != znTranslatorStl::STL_ERR_NONE || !mesh)
            return false;
        znUtil::Progress progress;
        zn::list<znGeom::MeshPlacement> placements;
        {
            znGeom::MeshMerge merger(*mesh, placements, getTolerance());
            merger.merge(progress);
            report.step("merge");
            {
                znGeom::MeshAdjTris adjacency;
                znGeom::meshAdjTris(*mesh, adjacency);
                report.step("adjacency");
                znGeom::meshRemoveDuplicateTris(*mesh, adjacency);
                report.step("duplicate removal");
            }
            report.step("adjacency freed");
        }
        report.step("merge freed");
        return true; // the model's building would clean the mesh up once more
    }
};

class Import : public znTranslatorStl::stlImport {
public:
    int facetsRead() const { return triangleCount; }
    int verticesAfter() const { return mesh ? mesh->getNumVertices() : -1; }
    int trianglesAfter() const { return mesh ? mesh->getNumTriangles() : -1; }
};

template <class Importer>
void printMesh(const Importer& importer) {
    std::printf("facets in file: %d; after clean-up: %d vertices, %d triangles\n",
                importer.facetsRead(), importer.verticesAfter(), importer.trianglesAfter());
}

double milliseconds(const timeval& t) {
    return t.tv_sec * 1e3 + t.tv_usec / 1e3;
}

} // namespace

int main(int argc, char** argv) {
    const bool steps = argc == 3 && std::strcmp(argv[2], "--steps") == 0;
    if (argc != 2 && !steps) {
        std::fprintf(stderr, "usage: %s FILE [--steps]\n", argv[0]);
        return 2;
    }
    znOS::AppOutput::getInstance()->message.setHandler([](const char*) {});
    const znOS::Filename name{znString::IString(argv[1])};
    stliobench::resetPeakMemory();
    const long startKb = stliobench::statusKb("VmRSS");
    Report report(startKb);
    std::printf("process before the import: %.1f MiB\n", startKb / 1024.0);

    if (steps) {
        SteppedImport importer;
        const bool ok = importer.run(name, report);
        printMesh(importer);
        return ok ? 0 : 1;
    }
    Import importer;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const auto model = importer.importSTL(name);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &after);
    report.facets(importer.facetsRead());
    printMesh(importer);
    std::printf("import: %.1f ms, %.1f ns/facet\n", seconds * 1e3,
                seconds * 1e9 / (importer.facetsRead() > 0 ? importer.facetsRead() : 1));
    std::printf("cpu: user %.1f ms, system %.1f ms\n",
                milliseconds(after.ru_utime) - milliseconds(before.ru_utime),
                milliseconds(after.ru_stime) - milliseconds(before.ru_stime));
    report.step("whole import");
    return model ? 0 : 1;
}
