#include <gtest/gtest.h>

#include <vector>

#include <znBase/Progress.h>

#include "MergeTargets.h"

// The merge pass writes its answers into an array it does not clear first; whatever the array
// held must not leak into them, also when the grid's table grows on the way and relinks the
// vertices kept so far. Every answer leads, through earlier vertices, to the kept vertex of its
// position.
TEST(MergeTargets, AnswersLeadToKeptVerticesWhateverTheArrayHeld) {
    // 40000 positions on a line, each twice in a row, then the whole line twice more: more
    // positions than the cache of recent positions holds, and enough cells to make the table grow
    // on the way.
    const int positions = 40000;
    std::vector<float> xyz;
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < positions; ++k)
            for (int copy = 0; copy < (pass == 0 ? 2 : 1); ++copy)
                xyz.insert(xyz.end(), {float(k), 0.0f, 0.0f});
    const int count = int(xyz.size() / 3);
    std::vector<int> target(count, -7);
    znUtil::Progress progress;
    znGeom::detail::findMergeTargets(xyz.data(), count, 0.25f, 1.0, target.data(), progress);
    for (int i = 0; i < count; ++i) {
        const int k = i < 2 * positions ? i / 2 : (i - 2 * positions) % positions;
        int j = i;
        while (target[j] >= 0) {
            ASSERT_LT(target[j], j) << "vertex " << i;
            j = target[j];
        }
        ASSERT_EQ(j, 2 * k) << "vertex " << i;
    }
}
