// Progress objects report to the handler the host installed for the process, and cost nothing
// when none is installed.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <znBase/Progress.h>

namespace {

using znUtil::Progress;

struct Report {
    std::string task;
    long long done, total;
    bool operator==(const Report&) const = default;
};

// Installs a recording handler for the life of the object.
class Recorder {
public:
    Recorder() {
        Progress::setHandler([this](const char* task, long long done, long long total) {
            reports.push_back({task, done, total});
        });
    }
    ~Recorder() { Progress::setHandler({}); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    std::vector<Report> reports;
};

TEST(Progress, ReportsToTheInstalledHandler) {
    Recorder recorder;
    EXPECT_TRUE(Progress::active());
    {
        Progress progress;
        progress.begin("merge vertices", 10);
        progress.update(4);
        progress.end();
        progress.update(7); // after end: nothing
        Progress unfinished;
        unfinished.begin("compact", 3);
    } // the destructor ends the running one
    const std::vector<Report> expected = {
        {"merge vertices", 0, 10}, {"merge vertices", 4, 10}, {"merge vertices", 10, 10},
        {"compact", 0, 3},         {"compact", 3, 3},
    };
    EXPECT_EQ(recorder.reports, expected);
}

TEST(Progress, WithoutAHandlerNothingHappens) {
    std::vector<Report> seen;
    {
        Recorder recorder;
        Progress::setHandler({});
        EXPECT_FALSE(Progress::active());
        Progress progress;
        progress.begin(nullptr, 5);
        progress.update(2);
        progress.end();
        progress.begin("left running", 1);
        seen = recorder.reports;
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(Progress::active());
}

// A handler that always throws must not end the process: the exception leaves the algorithm,
// and the destructor of the running progress object neither reports nor rethrows.
TEST(Progress, AThrowingHandlerLeavesThroughTheCallerOnly) {
    Progress::setHandler(
        [](const char*, long long, long long) { throw std::runtime_error("stop"); });
    EXPECT_THROW(
        {
            Progress progress;
            progress.begin("merge vertices", 10);
        },
        std::runtime_error);
    {
        Progress quiet;
        Progress::setHandler({});
        quiet.begin("running", 1);
        Progress::setHandler(
            [](const char*, long long, long long) { throw std::runtime_error("at the end"); });
    } // the destructor's final report throws: swallowed
    Progress::setHandler({});
}

} // namespace
