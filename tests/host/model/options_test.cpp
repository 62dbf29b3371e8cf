// The option manager: one for the whole process, records owned by it, and pointers that outlive the
// removal of their group.

#include <cstddef>
#include <thread>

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

// A host sets the options once where it starts; the importer fetches the manager itself,
// later and on its own thread, and must see them.
TEST(VelmoOptionManager, OptionsSetThroughOneHandleAreSeenThroughALaterOne) {
    const char* group = "options_test_shared";
    velmo_option_manager::getInstance().setOptions(group, {true, 0.125f, true});
    velmo_options seen{};
    bool found = false;
    std::thread([&] {
        if (const velmo_options* options = velmo_option_manager::getInstance().getOptions(group)) {
            seen = *options;
            found = true;
        }
    }).join();
    velmo_option_manager::getInstance().removeOptions(group);
    ASSERT_TRUE(found);
    EXPECT_TRUE(seen.wantMergeVertices);
    EXPECT_EQ(seen.mergeVerticesTolerance, 0.125f);
    EXPECT_TRUE(seen.wantDeleteDuplicateTris);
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
