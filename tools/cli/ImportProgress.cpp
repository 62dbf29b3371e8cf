#include "ImportProgress.h"

#include <algorithm>
#include <mutex>
#include <string_view>

#include <znBase/Progress.h>

#include "ProgressLine.h"

namespace stlio {

namespace {

// The task the reading reports under: the bytes read over every pass, of the size times the
// passes (an ASCII file is read twice).
constexpr std::string_view readingTask = "read STL file";

class ProgressWatch;

// The watch of the import running on this thread, if any.
thread_local ProgressWatch* current = nullptr;

// The process has one progress handler: while any watch lives, it hands each report to the watch
// of the thread that makes it, so that imports on other threads show nothing here. With none,
// there is no handler, and the algorithms skip the work of reporting.
void route(const char* task, long long done, long long total);
std::mutex installing;
int watches = 0; // of every thread

class ProgressWatch : public ImportWatch {
public:
    ProgressWatch(std::FILE* terminal, long long size)
        : line(terminal), size(size), outer(current) {
        current = this;
        const std::lock_guard<std::mutex> held(installing);
        if (watches++ == 0)
            znUtil::Progress::setHandler(route);
    }
    ~ProgressWatch() override {
        current = outer;
        const std::lock_guard<std::mutex> held(installing);
        if (--watches == 0)
            znUtil::Progress::setHandler({});
    }

    void report(const char* task, long long done, long long total) {
        if (task && task == readingTask && size > 0) {
            // Each pass over the file gets its own figure.
            const long long passes = total > size ? total / size : 1;
            const long long pass = done <= size ? 1 : std::min(passes, (done - 1) / size + 1);
            line.showReading(done - (pass - 1) * size, size, static_cast<int>(pass));
        } else {
            line.show(task, done, total);
        }
    }

private:
    ProgressLine line;
    long long size;
    ProgressWatch* outer; // the thread's watch before this one, restored after it
};

void route(const char* task, long long done, long long total) {
    if (current)
        current->report(task, done, total);
}

} // namespace

std::unique_ptr<ImportWatch> showImportProgress(std::FILE* terminal, const std::string&,
                                                long long size, long long minBytes) {
    if (size < minBytes)
        return nullptr;
    return std::make_unique<ProgressWatch>(terminal, size);
}

} // namespace stlio
