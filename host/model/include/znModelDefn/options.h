#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace znModelDefn {

// The record of an option group; the STL importer reads these three members, in this order.
struct velmo_options {
    bool wantMergeVertices = true;
    float mergeVerticesTolerance = 1.0e-5f;
    bool wantDeleteDuplicateTris = true;
};

// The process's option manager. Records are owned by the manager and keep their address for the
// life of the process, so a pointer handed out stays valid even after its group was removed
// (a removed group's record is retired, not freed).
//
// Threads: getOptions, setOptions and removeOptions may be called from any thread at any time;
// the manager's table is guarded by its own lock, which no import holds while it reads a file.
// A record itself is plain data and not guarded: an importer fetches the record of group "stl"
// once and reads its members throughout the import, so while imports run the host must leave
// that record unchanged (no setOptions on a group whose record an importer holds, and no write
// through the returned pointer). Other groups may be installed, changed and removed meanwhile.
class velmo_option_manager {
public:
    static velmo_option_manager& getInstance();

    // The record of `group`, or null when the host installed none.
    velmo_options* getOptions(const char* group);

    // Installs `group` with the given values, or changes the values of an installed group in
    // place (pointers to its record stay valid and see the change). Returns the record.
    velmo_options* setOptions(const char* group, const velmo_options& values);
    // Removes `group`: later getOptions() calls return null.
    void removeOptions(const char* group);

    velmo_option_manager(const velmo_option_manager&) = delete;
    velmo_option_manager& operator=(const velmo_option_manager&) = delete;

private:
    velmo_option_manager() = default;

    std::mutex lock;
    std::map<std::string, std::unique_ptr<velmo_options>> groups;
    std::vector<std::unique_ptr<velmo_options>> retired;
};

} // namespace znModelDefn
