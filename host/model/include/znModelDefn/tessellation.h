#pragma once

#include <vector>

#include <znModelDefn/entity.h>
#include <znModelDefn/strings.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

// How the shapes of a model are tessellated.
enum tessellation_type {
    TESSELLATION_NONE = 0,     // no tessellation
    TESSELLATION_COMPUTED = 1, // computed by the host from exact geometry
    TESSELLATION_IMPORTED = 2, // a mesh taken as it was imported
};

class tessellation_settings : public entity {
public:
    explicit tessellation_settings(const Reference<label>& name) : name(name) {}
    void setTessellationType(tessellation_type type) { tessellationType = type; }
    tessellation_type getTessellationType() const noexcept { return tessellationType; }
    const Reference<label>& getLabel() const noexcept { return name; }
    const char* getClassName() const override { return "tessellation_settings"; }

private:
    Reference<label> name;
    tessellation_type tessellationType = TESSELLATION_NONE;
};

// The tessellation settings of one model; a member of `model`.
class model_tessellation_settings {
public:
    // A new settings object named by `name` (which it keeps), kept here too. Never null.
    tessellation_settings* createTessellationSettings(const label* name);

    const std::vector<Reference<tessellation_settings>>& getSettings() const noexcept {
        return settings;
    }

private:
    std::vector<Reference<tessellation_settings>> settings;
};

} // namespace znModelDefn
