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

class ProgressWatch : public ImportWatch {
public:
    ProgressWatch(std::FILE* terminal, long long size)
        : line(terminal), size(size), outer(current) {
        current = this;
    }
    ~ProgressWatch() override { current = outer; }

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

// The process has one progress handler: it hands each report to the watch of the thread that
// makes it, so that imports on other threads show nothing here. Installed once, and kept.
void route(const char* task, long long done, long long total) {
    if (current)
        current->report(task, done, total);
}

} // namespace

std::unique_ptr<ImportWatch> showImportProgress(std::FILE* terminal, const std::string&,
                                                long long size, long long minBytes) {
    if (size < minBytes)
        return nullptr;
    static std::once_flag installed;
    std::call_once(installed, [] { znUtil::Progress::setHandler(route); });
    return std::make_unique<ProgressWatch>(terminal, size);
}

} // namespace stlio
