#pragma once

#include <znBase/Reference.h>
#include <znBase/ReferenceCount.h>

namespace znModelDefn {

using zn::Reference;

// Base of every model entity. getClassName() lets a host that walks a model name what it meets.
class entity : public zn::ReferenceCount {
public:
    entity() = default;
    entity(const entity&) = default;
    ~entity() override;

    virtual const char* getClassName() const { return "entity"; }
};

} // namespace znModelDefn
