#pragma once

#include <znBase/ReferenceCount.h>

namespace znGeom {

// Base of the counted geometry objects.
class Entity : public zn::ReferenceCount {
public:
    Entity() = default;
    Entity(const Entity&) = default;
    ~Entity() override;
};

} // namespace znGeom
