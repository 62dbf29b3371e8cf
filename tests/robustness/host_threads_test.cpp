// A host with a user interface imports on worker threads while its main thread sets handlers and
// options: eight threads import while a ninth swaps the message and progress handlers and
// installs, changes and removes option groups other than "stl". Every import must come out as
// it does alone, no text or report may be lost in a swap, and every replaced handler must be
// freed. CI runs this under ThreadSanitizer, which turns any data race into a failure.

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/AppOutput.h>
#include <znBase/Progress.h>
#include <znBase/ReferenceCount.h>
#include <znModelDefn/model.h>
#include <znModelDefn/options.h>

#include "import_fixtures.h"

namespace {

using stltest::Facet;

// A strip of facets sharing edges, so that the merge has work and reports on it.
std::vector<Facet> strip(int facets) {
    std::vector<Facet> out;
    for (int i = 0; i < facets; ++i) {
        const auto x = static_cast<float>(i / 2);
        if (i % 2 == 0)
            out.push_back({{0, 0, 1}, {x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
        else
            out.push_back({{0, 0, 1}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}});
    }
    return out;
}

// What one import gives: the counts after clean-up, the texts and the progress reports.
struct ImportResult {
    bool complete = false;
    int vertices = -1;
    int triangles = -1;
    bool operator==(const ImportResult&) const = default;
};

ImportResult importOnce(const std::string& path) {
    stltest::ExposedImport importer;
    const auto model = importer.importSTL(stltest::filenameOf(path));
    ImportResult result;
    result.complete = model && model->modelProduct.getNumProductShapes() == 1;
    if (importer.mesh) {
        result.vertices = importer.mesh->getNumVertices();
        result.triangles = importer.mesh->getNumTriangles();
    }
    return result;
}

// Counts its calls into a shared total, and its own destruction, so that the test can tell that
// a replaced handler was freed (std::function copies its target: the count is of live targets).
struct Counted {
    std::atomic<long>* calls;
    std::atomic<long>* live;
    Counted(std::atomic<long>& c, std::atomic<long>& l) : calls(&c), live(&l) { ++*live; }
    Counted(const Counted& other) : calls(other.calls), live(other.live) { ++*live; }
    Counted& operator=(const Counted&) = delete;
    ~Counted() { --*live; }
};

struct Totals {
    std::atomic<long> texts{0};
    std::atomic<long> reports{0};
    std::atomic<long> liveHandlers{0};
};

void installHandlers(Totals& totals) {
    Counted text(totals.texts, totals.liveHandlers);
    znOS::AppOutput::getInstance()->message.setHandler(
        [text](const char*) { text.calls->fetch_add(1, std::memory_order_relaxed); });
    Counted report(totals.reports, totals.liveHandlers);
    znUtil::Progress::setHandler([report](const char*, long long, long long) {
        report.calls->fetch_add(1, std::memory_order_relaxed);
    });
}

void removeHandlers() {
    znOS::AppOutput::getInstance()->message.setHandler({});
    znUtil::Progress::setHandler({});
}

TEST(HostThreads, EightImportsWhileANinthThreadSwapsHandlersAndOptionGroups) {
    constexpr int importers = 8;
    constexpr int importsEach = 25;
    stltest::TempDir dir;
    const std::vector<Facet> facets = strip(400);
    const std::string files[] = {dir.write("strip.stl", stltest::asciiStl(facets)),
                                 dir.write("strip-binary.stl", stltest::binaryStl(facets))};
    auto& options = znModelDefn::velmo_option_manager::getInstance();
    const long objectsBefore = zn::ReferenceCount::liveObjects();

    // One import of each file alone gives the outcome and the number of texts and reports.
    Totals alone;
    installHandlers(alone);
    const ImportResult expected[] = {importOnce(files[0]), importOnce(files[1])};
    removeHandlers();
    ASSERT_TRUE(expected[0].complete && expected[1].complete);
    ASSERT_EQ(alone.liveHandlers.load(), 0) << "a removed handler was not freed";
    // The two files differ in what they report (an ASCII file is read twice); the workers
    // import each the same number of times, so a pair of imports is the unit.
    const long textsPerPair = alone.texts.load();
    const long reportsPerPair = alone.reports.load();
    ASSERT_GT(reportsPerPair, 0);

    Totals shared;
    installHandlers(shared);
    std::atomic<int> running{importers};
    std::vector<std::vector<ImportResult>> results(importers);
    std::vector<std::thread> threads;
    // Between imports each worker also writes texts and reports of its own, as a host's worker
    // does, so that calls and swaps meet often.
    constexpr int notesEach = 100;
    for (int t = 0; t < importers; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < importsEach; ++i) {
                results[t].push_back(importOnce(files[(t + i) % 2]));
                znUtil::Progress progress;
                progress.begin("host work", notesEach);
                for (int n = 0; n < notesEach; ++n) {
                    znOS::AppOutput::getInstance()->message("worker %d: note %d\n", t, n);
                    progress.update(n);
                }
                progress.end();
            }
            --running;
        });
    }

    // The host's main thread: swaps both handlers and works other option groups until the
    // imports are done. The "stl" group is left alone, as importers hold its record.
    long swaps = 0;
    bool groupsKept = true;
    while (running.load() > 0) {
        installHandlers(shared);
        const std::string group = "viewer-" + std::to_string(swaps % 5);
        const float value = static_cast<float>(swaps);
        options.setOptions(group.c_str(), {swaps % 2 == 0, value, true});
        const znModelDefn::velmo_options* record = options.getOptions(group.c_str());
        groupsKept = groupsKept && record && record->mergeVerticesTolerance == value;
        if (swaps % 3 == 0)
            options.removeOptions(group.c_str());
        ++swaps;
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    removeHandlers();
    for (int k = 0; k < 5; ++k)
        options.removeOptions(("viewer-" + std::to_string(k)).c_str());

    for (int t = 0; t < importers; ++t) {
        ASSERT_EQ(results[t].size(), static_cast<std::size_t>(importsEach));
        for (int i = 0; i < importsEach; ++i)
            EXPECT_EQ(results[t][i], expected[(t + i) % 2]) << "thread " << t << ", import " << i;
    }
    const long imports = importers * importsEach;
    static_assert(importers * importsEach % 2 == 0 && importers % 2 == 0);
    EXPECT_EQ(shared.texts.load(), imports / 2 * textsPerPair + imports * notesEach)
        << "texts lost in a swap";
    EXPECT_EQ(shared.reports.load(), imports / 2 * reportsPerPair + imports * (notesEach + 2))
        << "reports lost in a swap";
    EXPECT_EQ(shared.liveHandlers.load(), 0) << "replaced handlers were not freed";
    EXPECT_GT(swaps, 0);
    EXPECT_TRUE(groupsKept);
    EXPECT_EQ(options.getOptions("stl"), nullptr);
    EXPECT_EQ(zn::ReferenceCount::liveObjects(), objectsBefore);
}

} // namespace
