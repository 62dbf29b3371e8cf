/*
 * Keeps one process-wide table of option records by group name, searched and changed under a
 * single lock. Removed records move to a retired list instead of being destroyed, so pointers
 * handed out earlier stay valid.
 */
#include <znModelDefn/options.h>

namespace znModelDefn {

velmo_option_manager& velmo_option_manager::getInstance() {
    static velmo_option_manager manager;
    return manager;
}

velmo_options* velmo_option_manager::getOptions(const char* group) {
    if (!group)
        return nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    auto found = groups.find(group);
    return found == groups.end() ? nullptr : found->second.get();
}

velmo_options* velmo_option_manager::setOptions(const char* group, const velmo_options& values) {
    if (!group)
        return nullptr;
    const std::lock_guard<std::mutex> hold(lock);
    // A new group gets an empty slot here; an existing record is overwritten in place, so pointers
    // from earlier calls see the new values.
    auto& record = groups[group];
    if (!record)
        record = std::make_unique<velmo_options>(values);
    else
        *record = values;
    return record.get();
}

void velmo_option_manager::removeOptions(const char* group) {
    if (!group)
        return;
    const std::lock_guard<std::mutex> hold(lock);
    auto found = groups.find(group);
    if (found == groups.end())
        return;
    // Must come before the erase, which would otherwise destroy the record along with its map
    // entry.
    retired.push_back(std::move(found->second));
    groups.erase(found);
}

} // namespace znModelDefn
