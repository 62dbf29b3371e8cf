#pragma once

#include <znBase/ReferenceCount.h>

// Threads: counted by plain increments, as every counted object: one thread at a time.

namespace znGeom {

// Base of the counted geometry objects.
class Entity : public zn::ReferenceCount {
public:
    Entity() = default;
    Entity(const Entity&) = default;
    ~Entity() override;
};

} // namespace znGeom
