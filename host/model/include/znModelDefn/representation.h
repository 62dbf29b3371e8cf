#pragma once

#include <vector>

#include <znModelDefn/context.h>
#include <znModelDefn/entity.h>
#include <znModelDefn/strings.h>

namespace znModelDefn {

// Threads: as every entity (entity.h), one model on one thread at a time.

class geometric_mesh;

// An item of a representation, named by a label.
class representation_item : public virtual entity {
public:
    void setName(const Reference<label>& name) { itemName = name; }
    const Reference<label>& getName() const noexcept { return itemName; }
    const char* getClassName() const override { return "representation_item"; }

private:
    Reference<label> itemName;
};

class geometric_representation_item : public virtual representation_item {
public:
    const char* getClassName() const override { return "geometric_representation_item"; }
};

// A set of geometric items.
class geometric_set : public geometric_representation_item {
public:
    int getNumItems() const noexcept { return static_cast<int>(items.size()); }
    const Reference<geometric_representation_item>& getItem(int i) const { return items.at(i); }
    // Keeps the mesh item as one more item of the set.
    virtual void addMeshItem(const Reference<geometric_mesh>& item);
    const char* getClassName() const override { return "geometric_set"; }

private:
    std::vector<Reference<geometric_representation_item>> items;
};

class representation : public entity {
public:
    const char* getClassName() const override { return "representation"; }
};

class shape_representation : public representation {
public:
    const char* getClassName() const override { return "shape_representation"; }
};

// A shape given by geometric items in a representation context.
class geometric_shape_representation : public shape_representation {
public:
    geometric_shape_representation(const Reference<label>& name,
                                   const Reference<representation_context>& context);
    ~geometric_shape_representation() override;

    // Keeps `item` (a null pointer adds nothing).
    void addItem(geometric_representation_item* item);

    const Reference<label>& getName() const noexcept { return shapeName; }
    const Reference<representation_context>& getContext() const noexcept { return context; }
    int getNumItems() const noexcept { return static_cast<int>(items.size()); }
    const Reference<geometric_representation_item>& getItem(int i) const { return items.at(i); }
    const char* getClassName() const override { return "geometric_shape_representation"; }

private:
    Reference<label> shapeName;
    Reference<representation_context> context;
    std::vector<Reference<geometric_representation_item>> items;
};

} // namespace znModelDefn
