#pragma once

#include <functional>

namespace znUtil {

// Progress of a long operation. A default-constructed object reports to the handler that the
// host installed for the process; with none installed, reporting costs one test of a flag.
// Algorithms call begin() once, update() at coarse steps, and end() when done.
class Progress {
public:
    // task: what runs ("merge vertices"); done and total: work units, total > 0 when known.
    using Handler = std::function<void(const char* task, long long done, long long total)>;

    Progress() = default;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    virtual ~Progress();

    void begin(const char* task, long long total);
    void update(long long done) {
        if (active())
            report(done);
    }
    void end();

    // True while a handler is installed: lets algorithms skip work done only for reports.
    static bool active() noexcept;
    // Installs the process-wide handler; an empty one removes it.
    static void setHandler(Handler handler);

private:
    void report(long long done);

    const char* task = "";
    long long total = 0;
    bool running = false;
};

} // namespace znUtil
