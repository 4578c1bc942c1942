// Integer parsing with a default.
#include "common/extras/TextToInt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace octopad {
namespace {

// Runs a table of texts through TextToInt::ToInt with -1 as the default, so a refused text shows
// up as -1. No row holds the text "-1", which would look the same.
TEST(TextToIntTest, ToIntParsesDecimalInt32OrGivesTheDefault) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    // The first seven rows parse, including both ends of int32; the rest must give the default.
    const std::vector<Case> cases = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {" 42\t", 42},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"abc", -1},
        {"", -1},
        {"  ", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"2147483648", -1},
        {"-2147483649", -1},
        {"+-5", -1},
        {"++5", -1},
        {"0x10", -1},
        {"1.5", -1},
        {"+", -1},
        {"-", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextToInt::ToInt(c.text, -1), c.expected) << '"' << c.text << '"';
}

} // namespace
} // namespace octopad
