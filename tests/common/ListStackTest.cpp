// The page-stack helpers on the kinds of list the navigation keeps.
#include "common/extras/ListStack.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace octopad {
namespace {

TEST(ListStackTest, EndsOfAStack) {
    std::vector<std::string> pages;
    EXPECT_EQ(ListStack::LastItem(pages), nullptr);
    EXPECT_EQ(ListStack::NearLastItem(pages), nullptr);
    EXPECT_EQ(ListStack::PopLast(pages), std::nullopt);

    pages.push_back("list");
    // An assertion that stops the test, since the next line dereferences the pointer.
    ASSERT_NE(ListStack::LastItem(pages), nullptr);
    EXPECT_EQ(*ListStack::LastItem(pages), "list");
    EXPECT_EQ(ListStack::NearLastItem(pages), nullptr); // one element: nothing below it

    pages.push_back("game");
    EXPECT_EQ(*ListStack::LastItem(pages), "game");
    EXPECT_EQ(*ListStack::NearLastItem(pages), "list");
    *ListStack::LastItem(pages) = "slots"; // the pointer is to the element itself
    // Returns the text written through the pointer, which proves that the write reached the stored
    // element.
    EXPECT_EQ(ListStack::PopLast(pages), "slots");
    EXPECT_EQ(pages, std::vector<std::string>{"list"});
}

TEST(ListStackTest, MoveOnlyElementsAndOtherSequences) {
    // unique_ptr can't be copied, so this compiles only if PopLast moves the element out of the
    // list.
    std::vector<std::unique_ptr<int>> owned;
    owned.push_back(std::make_unique<int>(1));
    owned.push_back(std::make_unique<int>(2));
    std::optional<std::unique_ptr<int>> top = ListStack::PopLast(owned);
    ASSERT_TRUE(top.has_value());
    // The first star opens the optional, the second follows the pointer inside it.
    EXPECT_EQ(**top, 2);
    EXPECT_EQ(owned.size(), 1u);

    // A const deque shows that the helpers also accept read-only lists and containers other than
    // vector. Of 4, 5, 6 the last is 6 and the one below it 5.
    const std::deque<int> frozen{4, 5, 6};
    EXPECT_EQ(*ListStack::LastItem(frozen), 6);
    EXPECT_EQ(*ListStack::NearLastItem(frozen), 5);
}

} // namespace
} // namespace octopad
