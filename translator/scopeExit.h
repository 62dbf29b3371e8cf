#pragma once

#include <utility>

namespace znTranslatorStl {

// Runs an action when the scope ends, on a normal exit and while an exception passes alike.
template <class Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : action(std::move(action)) {}
    ~ScopeExit() { action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action;
};

} // namespace znTranslatorStl
