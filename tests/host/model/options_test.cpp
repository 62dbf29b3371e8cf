// The option manager: one per process, records owned by it, and pointers that outlive the
// removal of their group.

#include <cstddef>

#include <gtest/gtest.h>

#include <znModelDefn/options.h>

namespace {

using znModelDefn::velmo_option_manager;
using znModelDefn::velmo_options;

// The importer reads the record by these members, in this order.
static_assert(offsetof(velmo_options, wantMergeVertices) <
              offsetof(velmo_options, mergeVerticesTolerance));
static_assert(offsetof(velmo_options, mergeVerticesTolerance) <
              offsetof(velmo_options, wantDeleteDuplicateTris));

TEST(VelmoOptions, MembersInTheirOrder) {
    EXPECT_EQ(offsetof(velmo_options, wantMergeVertices), 0u);
    EXPECT_LT(offsetof(velmo_options, wantMergeVertices),
              offsetof(velmo_options, mergeVerticesTolerance));
    EXPECT_LT(offsetof(velmo_options, mergeVerticesTolerance),
              offsetof(velmo_options, wantDeleteDuplicateTris));
}

TEST(VelmoOptionManager, IsOneObject) {
    EXPECT_EQ(&velmo_option_manager::getInstance(), &velmo_option_manager::getInstance());
}

TEST(VelmoOptionManager, SetGetAndRemoveAGroup) {
    auto& manager = velmo_option_manager::getInstance();
    const char* group = "options_test";
    EXPECT_EQ(manager.getOptions(group), nullptr);
    EXPECT_EQ(manager.getOptions(nullptr), nullptr);

    velmo_options* record = manager.setOptions(group, {false, 0.25f, true});
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(manager.getOptions(group), record);
    EXPECT_FALSE(record->wantMergeVertices);
    EXPECT_EQ(record->mergeVerticesTolerance, 0.25f);
    EXPECT_TRUE(record->wantDeleteDuplicateTris);
    EXPECT_EQ(manager.getOptions("options_test_other"), nullptr);

    // Setting an installed group changes its record in place.
    EXPECT_EQ(manager.setOptions(group, {true, 0.5f, false}), record);
    EXPECT_TRUE(record->wantMergeVertices);
    EXPECT_EQ(record->mergeVerticesTolerance, 0.5f);
    EXPECT_FALSE(record->wantDeleteDuplicateTris);

    // A removed group's record stays readable for whoever still holds it.
    manager.removeOptions(group);
    EXPECT_EQ(manager.getOptions(group), nullptr);
    EXPECT_EQ(record->mergeVerticesTolerance, 0.5f);
    manager.removeOptions(group);
    manager.removeOptions(nullptr);

    velmo_options* again = manager.setOptions(group, {});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(manager.getOptions(group), again);
    EXPECT_EQ(record->mergeVerticesTolerance, 0.5f) << "the retired record is left alone";
    manager.removeOptions(group);
}

} // namespace
