// Raw DEFLATE: round trips, damaged input and the output limit.
#include "common/CompressUtils.h"

#include <gtest/gtest.h>

#include <random>

namespace octopad {
namespace {

std::vector<uint8_t> randomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

TEST(CompressUtilsTest, RoundTrips) {
    const std::vector<std::vector<uint8_t>> inputs = {{},
                                                      {0x42},
                                                      std::vector<uint8_t>(300000, 0),
                                                      randomBytes(70000, 1),
                                                      std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}};
    for (const auto& in : inputs)
        EXPECT_EQ(CompressUtils::Decompress(CompressUtils::Compress(in)), in) << in.size();
}

TEST(CompressUtilsTest, IsRawDeflateWithoutHeaderOrChecksum) {
    // An empty input is the single final fixed-Huffman block 03 00; a zlib stream would start 78.
    EXPECT_EQ(CompressUtils::Compress({}), (std::vector<uint8_t>{0x03, 0x00}));
    // A stored block written by hand inflates: final bit, type 0, LEN 3, NLEN, bytes.
    EXPECT_EQ(CompressUtils::Decompress({0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}),
              (std::vector<uint8_t>{'a', 'b', 'c'}));
}

TEST(CompressUtilsTest, DamagedInputThrows) {
    const auto packed = CompressUtils::Compress(randomBytes(5000, 2));
    EXPECT_THROW(CompressUtils::Decompress({}), CompressError);
    EXPECT_THROW(CompressUtils::Decompress({0xFF, 0xFF, 0xFF, 0xFF}), CompressError); // reserved block type
    for (size_t cut : {size_t{1}, packed.size() / 2, packed.size() - 1})
        EXPECT_THROW(CompressUtils::Decompress(std::vector<uint8_t>(packed.begin(), packed.begin() + cut)),
                     CompressError)
            << "cut at " << cut;
}

TEST(CompressUtilsTest, OutputLimitStopsInflationBombs) {
    // 17 MiB of zeros packs into a few KiB; inflating it must stop at the 16 MiB limit.
    const auto bomb = CompressUtils::Compress(std::vector<uint8_t>(17u << 20, 0));
    EXPECT_LT(bomb.size(), 100000u);
    EXPECT_THROW(CompressUtils::Decompress(bomb), CompressError);
    const auto small = CompressUtils::Compress(std::vector<uint8_t>(1000, 7));
    EXPECT_THROW(CompressUtils::Decompress(small, 999), CompressError);
    EXPECT_EQ(CompressUtils::Decompress(small, 1000).size(), 1000u);
}

} // namespace
} // namespace octopad
