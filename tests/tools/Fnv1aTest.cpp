// The hash behind nesrun --hash: the published 64-bit FNV-1a values, byte by byte and over a
// buffer alike, and its printed form.
#include "tools/nesrun/Fnv1a.h"

#include <gtest/gtest.h>

#include <string>

namespace octopad {
namespace {

TEST(Fnv1aTest, GivesThePublishedValuesWhetherFedByteByByteOrAsABuffer) {
    const std::pair<std::string, uint64_t> cases[] = {
        {"", 0xcbf29ce484222325ULL},
        {"a", 0xaf63dc4c8601ec8cULL},
        {"foobar", 0x85944171f73967e8ULL},
    };
    for (const auto& [text, expected] : cases) {
        Fnv1a whole, bytes;
        whole.add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        for (char c : text)
            bytes.add(static_cast<uint8_t>(c));
        EXPECT_EQ(whole.value(), expected) << '"' << text << '"';
        EXPECT_EQ(bytes.value(), expected) << '"' << text << '"';
    }
    EXPECT_EQ(Fnv1a::text(0x0123456789abcdefULL), "fnv1a64:0123456789abcdef");
    EXPECT_EQ(Fnv1a::text(0x85944171f73967e8ULL), "fnv1a64:85944171f73967e8");
    EXPECT_EQ(Fnv1a::text(0), "fnv1a64:0000000000000000") << "always 16 digits";
}

} // namespace
} // namespace octopad
