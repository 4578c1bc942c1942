// Controllers plugged in and out: each takes the lowest free slot, so the first is slot 0 and
// the second slot 1 whatever came and went before; and every key has a stored name of its own.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/KeyNames.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

TEST(ControllerSlotTest, APluggedControllerTakesTheLowestFreeSlot) {
    TestDriver t;
    auto slotOf = [&](int aDevice) {
        const ControllerInfo* c = t.App().Controller(aDevice);
        return c != nullptr ? c->slot : -1;
    };
    const int first = t.ConnectController("guid-a", "First");
    const int second = t.ConnectController("guid-b", "Second");
    EXPECT_EQ(slotOf(first), 0);
    EXPECT_EQ(slotOf(second), 1);
    EXPECT_EQ(t.App().Controller(second)->guid, "guid-b");
    t.DisconnectController(first);
    EXPECT_EQ(t.App().Controller(first), nullptr);
    EXPECT_EQ(slotOf(second), 1) << "a controller keeps its slot when another goes";
    const int third = t.ConnectController("guid-a", "First again");
    const int fourth = t.ConnectController("guid-c", "Fourth");
    EXPECT_EQ(slotOf(third), 0) << "the free slot is taken again";
    EXPECT_EQ(slotOf(fourth), 2);
    ASSERT_EQ(t.App().Controllers().size(), 3u);
    EXPECT_EQ(t.App().Controllers()[0].device, second) << "kept in the order they came";
}

TEST(ControllerSlotTest, EveryKeyHasItsOwnStoredName) {
    std::set<std::string_view> names;
    for (int k = 0; k <= static_cast<int>(Key::PadRightTrigger); ++k) {
        const Key key = static_cast<Key>(k);
        const std::string_view name = KeyNames::Name(key);
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(KeyNames::FromName(name), key) << name;
        EXPECT_FALSE(KeyNames::Caption(key).empty()) << name;
    }
    EXPECT_EQ(KeyNames::FromName("pada"), std::nullopt) << "names are matched exactly";
    EXPECT_EQ(KeyNames::FromName(""), std::nullopt);
}
