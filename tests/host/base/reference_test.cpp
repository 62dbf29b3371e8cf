// Reference counting: counts start at 0, copies are new objects, the last release destroys, and
// assignment never frees the object it is about to take.

#include <utility>

#include <gtest/gtest.h>

#include <znBase/Reference.h>
#include <znBase/ReferenceCount.h>

namespace {

using zn::Reference;
using zn::ReferenceCount;

// Records its destruction, so a test sees the virtual destructor run.
class Probe : public ReferenceCount {
public:
    explicit Probe(int* destroyed = nullptr) : destroyed(destroyed) {}
    ~Probe() override {
        if (destroyed)
            ++*destroyed;
    }
    Reference<Probe> child;

private:
    int* destroyed;
};

// The shape of the model framework's item tree: the counted base is reached only through
// virtual bases.
class Root : public ReferenceCount {};
class Item : public virtual Root {};
class GeometricItem : public virtual Item {};
class Set : public GeometricItem {
public:
    explicit Set(int* destroyed) : destroyed(destroyed) {}
    ~Set() override { ++*destroyed; }

private:
    int* destroyed;
};

TEST(ReferenceCount, StartsAtZeroAndCopiesGetAFreshCount) {
    Probe original;
    EXPECT_EQ(original.refCount, 0);

    Reference<Probe> held = new Probe;
    Reference<Probe> second = held;
    ASSERT_EQ(held->refCount, 2);

    Probe copy(*held);
    EXPECT_EQ(copy.refCount, 0);
    copy = *held;
    EXPECT_EQ(copy.refCount, 0) << "assignment copies the value, never the count";
    EXPECT_EQ(held->refCount, 2);
}

TEST(ReferenceCount, LastReleaseDestroysThroughTheVirtualDestructor) {
    int destroyed = 0;
    Reference<ReferenceCount> first = new Probe(&destroyed);
    Reference<ReferenceCount> second = first;
    first = nullptr;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(second->refCount, 1);
    second = nullptr;
    EXPECT_EQ(destroyed, 1);

    // A host holding a raw pointer counts by hand.
    auto* raw = new Probe(&destroyed);
    raw->ref();
    raw->ref();
    raw->unref();
    EXPECT_EQ(destroyed, 1);
    raw->unref();
    EXPECT_EQ(destroyed, 2);
}

TEST(ReferenceCount, LiveObjectsCountsCountedObjects) {
    const long before = ReferenceCount::liveObjects();
    {
        Reference<Probe> parent = new Probe;
        parent->child = new Probe;
        Probe copy(*parent);
        EXPECT_EQ(ReferenceCount::liveObjects(), before + 3);
    }
    EXPECT_EQ(ReferenceCount::liveObjects(), before);
}

TEST(Reference, SelfAssignmentKeepsTheObject) {
    int destroyed = 0;
    Reference<Probe> held = new Probe(&destroyed);
    Reference<Probe>& alias = held;
    held = alias;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(held->refCount, 1);
    held = held.get();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(held->refCount, 1);
    held = std::move(alias);
    EXPECT_EQ(destroyed, 0);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->refCount, 1);
}

// The handle holds the only reference to a parent; assigning it the parent's child must take
// the child before the parent (and with it the child's other handle) goes away.
TEST(Reference, AssigningAnObjectOnlyTheOldOneKeepsAliveIsSafe) {
    struct Case {
        const char* how;
        void (*assign)(Reference<Probe>& handle);
    };
    const Case cases[] = {
        {"copy", [](Reference<Probe>& h) { h = h->child; }},
        {"raw pointer", [](Reference<Probe>& h) { h = h->child.get(); }},
        {"move", [](Reference<Probe>& h) { h = std::move(h->child); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        int parentGone = 0, childGone = 0;
        Reference<Probe> handle = new Probe(&parentGone);
        handle->child = new Probe(&childGone);
        c.assign(handle);
        EXPECT_EQ(parentGone, 1);
        EXPECT_EQ(childGone, 0);
        ASSERT_TRUE(handle);
        EXPECT_EQ(handle->refCount, 1);
        handle = nullptr;
        EXPECT_EQ(childGone, 1);
    }
}

TEST(Reference, ConvertsFromDerivedHandlesThroughVirtualBases) {
    int destroyed = 0;
    Reference<Set> set = new Set(&destroyed);
    Reference<GeometricItem> asItem = set;
    Reference<Root> asRoot = asItem;
    EXPECT_EQ(set->refCount, 3);
    EXPECT_EQ(asItem.get(), static_cast<GeometricItem*>(set.get()));
    EXPECT_TRUE(asRoot == set);

    Reference<Item> moved = std::move(asItem);
    EXPECT_TRUE(asItem.isNull());
    EXPECT_EQ(set->refCount, 3) << "a converting move transfers the reference";

    Reference<Root> assigned;
    assigned = moved;
    EXPECT_EQ(set->refCount, 4);

    set = nullptr;
    moved = nullptr;
    asRoot = nullptr;
    EXPECT_EQ(destroyed, 0);
    assigned = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(Reference, NullHandles) {
    Reference<Probe> empty;
    Reference<Probe> fromNull = nullptr;
    Reference<Probe> copy = empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(fromNull.isNull());
    EXPECT_TRUE(copy == nullptr);
    copy = empty;
    EXPECT_EQ(copy.get(), nullptr);
}

} // namespace
