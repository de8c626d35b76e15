// The identifier map against a reference map: removals shift later entries back,
// which must never lose one or leave one unreachable, also across the table's
// end and while it grows.

#include "core/model/IdMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

namespace talvero {
namespace {

TEST(IdMap, RandomInsertsAndRemovalsAgreeWithAReferenceMap) {
    struct Range {
        int low, high;  // identifiers drawn from [low, high]
    };
    // Few identifiers: long probe runs that wrap around; many: growth; negative
    // and extreme identifiers are identifiers too.
    for (const Range range : {Range{0, 40}, Range{1, 5000}, Range{-300, 300}, Range{INT_MAX - 50, INT_MAX},
                              Range{INT_MIN, INT_MIN + 50}}) {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(range.low, range.high);
        IdMap<int> map;
        std::map<int, int> reference;
        for (int step = 0; step < 20000; ++step) {
            const int key = pick(rng);
            if (rng() % 3 == 0) {
                map.Erase(key);
                reference.erase(key);
            } else {
                const auto [value, inserted] = map.Insert(key);
                EXPECT_EQ(inserted, reference.count(key) == 0) << key;
                *value = step;
                reference[key] = step;
            }
            ASSERT_EQ(map.size(), reference.size()) << "step " << step;
        }
        for (int key = range.low;; ++key) {
            const int* found = map.Find(key);
            const auto it = reference.find(key);
            ASSERT_EQ(found != nullptr, it != reference.end()) << key;
            if (found) EXPECT_EQ(*found, it->second) << key;
            if (key == range.high) break;
        }
        std::map<int, int> visited;
        map.ForEach([&visited](int key, int value) { visited[key] = value; });
        EXPECT_EQ(visited, reference);
        map.clear();
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.Find(range.low), nullptr);
    }
}

}  // namespace
}  // namespace talvero
