#pragma once

#include <znBase/Reference.h>
#include <znBase/ReferenceCount.h>

namespace znModelDefn {

using zn::Reference;

// Base of every model entity. getClassName() lets a host that walks a model name what it meets.
// Threads: entities are counted by plain increments and hold each other unguarded, so a model
// and every entity in it belong to one thread at a time; separate models built on separate
// threads are independent. Constructing entities is safe from any thread.
class entity : public zn::ReferenceCount {
public:
    entity() = default;
    entity(const entity&) = default;
    ~entity() override;

    virtual const char* getClassName() const { return "entity"; }
};

} // namespace znModelDefn
