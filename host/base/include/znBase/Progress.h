#pragma once

#include <functional>

namespace znUtil {

// Progress of a long operation. A default-constructed object reports to the handler that the
// host installed for the process; with none installed, reporting costs one test of a flag.
// Algorithms call begin() once, update() at coarse steps, and end() when done.
//
// Threads: a Progress object belongs to the thread that runs its operation. The handler is
// process-wide: any thread may install, swap or remove it while operations run on others, and
// neither side takes a lock or waits. Each report goes to the handler installed at that moment,
// so after a swap a running operation reports to the new handler. setHandler() does not wait for
// reports under way with the previous handler: that one is destroyed when the last returns, so
// whatever it uses must outlive them. A handler called from several threads must be safe for that
// itself.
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
