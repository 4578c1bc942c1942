// Map lookup with a default, including a null default (the back parameters).
#include "common/extras/MapLookup.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace octopad {
namespace {

TEST(MapLookupTest, ValueOrDefault) {
    const std::map<std::string, int> counts{{"a", 1}, {"zero", 0}};
    EXPECT_EQ(MapLookup::GetValue(counts, "a", 9), 1);
    EXPECT_EQ(MapLookup::GetValue(counts, "zero", 9), 0); // a stored default-like value wins
    EXPECT_EQ(MapLookup::GetValue(counts, "missing", 9), 9);

    std::unordered_map<int, std::shared_ptr<std::string>> params;
    params[1] = std::make_shared<std::string>("slot3.save");
    EXPECT_EQ(*MapLookup::GetValue(params, 1, nullptr), "slot3.save");
    EXPECT_EQ(MapLookup::GetValue(params, 2, nullptr), nullptr);
    EXPECT_EQ(params.size(), 1u); // looking up never inserts
}

} // namespace
} // namespace octopad
