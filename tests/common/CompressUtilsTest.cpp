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

// Data that repeats itself exactly 32 KiB later (the window's far end): random bytes, then
// stretches copied from 32 KiB back, of lengths around 258 and 1024.
std::vector<uint8_t> withLongRepeats(const std::vector<size_t>& aStretches, size_t aGap) {
    std::vector<uint8_t> v = randomBytes(32768, 3);
    for (size_t len : aStretches) {
        for (size_t k = 0; k < len; ++k)
            v.push_back(v[v.size() - 32768]);
        const auto gap = randomBytes(aGap, static_cast<uint32_t>(len));
        v.insert(v.end(), gap.begin(), gap.end());
    }
    return v;
}

TEST(CompressUtilsTest, LongRepeatsAt32KiBRoundTripAndCostLittle) {
    const std::vector<std::vector<uint8_t>> inputs = {
        withLongRepeats({32768}, 0),            // ends inside the repeat
        withLongRepeats({32768}, 100),          // random bytes after it
        withLongRepeats({1023, 1024, 1025}, 7), // around the shortest stretch taken
        withLongRepeats({258 * 8 + 1, 258 * 8 + 2, 258 * 8 + 3, 258 * 9}, 1), // last pieces 3-258
        withLongRepeats({5000, 40000, 3000}, 32768), // several, one longer than the window
    };
    for (const auto& in : inputs) {
        const auto packed = CompressUtils::Compress(in);
        ASSERT_EQ(CompressUtils::Decompress(packed), in) << in.size();
    }
    // 32 KiB of random bytes twice: the copy costs a few hundred bytes, not another 32 KiB.
    EXPECT_LT(CompressUtils::Compress(withLongRepeats({32768}, 0)).size(), 33500u);
}

// Random bytes and runs of a 1-, 2- or 4-byte pattern (as int arrays of one value give), each run
// aLengths[i] bytes long; the runs follow each other directly when aGap is 0.
std::vector<uint8_t> withRuns(const std::vector<size_t>& aLengths, size_t aGap) {
    std::vector<uint8_t> v = randomBytes(100, 4);
    const std::vector<std::vector<uint8_t>> patterns = {{0}, {0x41, 0x00}, {0xFF, 0, 0, 0}, {1, 2, 3, 4}};
    for (size_t i = 0; i < aLengths.size(); ++i) {
        const auto& pattern = patterns[i % patterns.size()];
        for (size_t k = 0; k < aLengths[i]; ++k)
            v.push_back(pattern[k % pattern.size()]);
        const auto gap = randomBytes(aGap, static_cast<uint32_t>(i));
        v.insert(v.end(), gap.begin(), gap.end());
    }
    return v;
}

TEST(CompressUtilsTest, RunsOfShortPatternsRoundTripAndCostLittle) {
    const std::vector<std::vector<uint8_t>> inputs = {
        withRuns({515, 516, 517, 600}, 3),                    // around the shortest run taken
        withRuns({258 * 4 + 4, 258 * 4 + 5, 258 * 5 + 6}, 9), // last pieces 3-258
        withRuns({2000, 3000, 4000, 5000}, 0),                // runs back to back
        withRuns({70000}, 0),                                 // a run to the very end
        std::vector<uint8_t>(4 + 600, 7),                     // a run from the start
    };
    for (const auto& in : inputs)
        ASSERT_EQ(CompressUtils::Decompress(CompressUtils::Compress(in)), in) << in.size();
    // A run beside a 32 KiB repeat: both kinds of back-reference in one stream.
    auto mixed = withLongRepeats({5000}, 0);
    const auto runs = withRuns({3000, 2000}, 50);
    mixed.insert(mixed.end(), runs.begin(), runs.end());
    ASSERT_EQ(CompressUtils::Decompress(CompressUtils::Compress(mixed)), mixed);
    // 1 MiB of one 4-byte pattern: a few bits per 258 bytes.
    EXPECT_LT(CompressUtils::Compress(withRuns({0, 0, 1u << 20}, 0)).size(), 8000u);
}

// Random bytes with copies of aLength bytes from aDistance back, for every pair given.
std::vector<uint8_t> withCopies(const std::vector<std::pair<size_t, size_t>>& aCopies) {
    std::vector<uint8_t> v = randomBytes(32768, 6);
    for (const auto& [distance, length] : aCopies) {
        for (size_t k = 0; k < length; ++k)
            v.push_back(v[v.size() - distance]);
        const auto gap = randomBytes(20, static_cast<uint32_t>(distance * 1000 + length));
        v.insert(v.end(), gap.begin(), gap.end());
    }
    return v;
}

// Bytes drawn from aAlphabet values starting at aFirst, most of them from the first few.
std::vector<uint8_t> skewed(size_t n, int aFirst, int aAlphabet, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(aFirst + std::min<uint32_t>(rng() % aAlphabet, rng() % aAlphabet));
    return v;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> aParts) {
    std::vector<uint8_t> v;
    for (const auto& p : aParts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

// Every stream is inflated by zlib and must give the input back byte for byte.
TEST(CompressUtilsTest, EncoderRoundTripsThroughZlib) {
    std::vector<uint8_t> allBytes(256);
    for (int i = 0; i < 256; ++i)
        allBytes[i] = static_cast<uint8_t>(255 - i);
    const struct {
        const char* what;
        std::vector<uint8_t> data;
    } cases[] = {
        {"one byte with a 9-bit fixed code", {0xC8}},
        {"every byte value, high ones first (fixed codes)", allBytes},
        {"short text",
         std::vector<uint8_t>{'a', 'b', 'a', 'b', 'a', 'b', 'c', 'a', 'b', 'a', 'b', 'a', 'b', 'c'}},
        {"distances at the code edges", withCopies({{1, 300},
                                                    {2, 7},
                                                    {3, 4},
                                                    {4, 258},
                                                    {5, 259},
                                                    {256, 30},
                                                    {257, 30},
                                                    {384, 30},
                                                    {385, 30},
                                                    {24576, 40},
                                                    {24577, 40},
                                                    {32767, 600},
                                                    {32768, 600}})},
        {"lengths at the code edges", withCopies({{1000, 4},
                                                  {1000, 10},
                                                  {1000, 11},
                                                  {1000, 18},
                                                  {1000, 19},
                                                  {1000, 130},
                                                  {1000, 131},
                                                  {1000, 257},
                                                  {1000, 258},
                                                  {1000, 259},
                                                  {1000, 516},
                                                  {1000, 517}})},
        {"statistics that change: skewed, random, skewed high, long run",
         concat({skewed(30000, 0, 40, 1), randomBytes(30000, 7), skewed(30000, 180, 70, 2),
                 std::vector<uint8_t>(100000, 0x55), skewed(5000, 60, 8, 3)})},
        {"int array of one value then its 32 KiB repeat",
         concat({randomBytes(100, 8), withRuns({0, 0, 40000}, 0), randomBytes(30000, 9)})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompressUtils::Decompress(CompressUtils::Compress(c.data)), c.data) << c.what;
    // Incompressible bytes go out stored: a few bytes per block more than the input.
    const auto noise = randomBytes(300000, 10);
    const auto packed = CompressUtils::Compress(noise);
    EXPECT_EQ(CompressUtils::Decompress(packed), noise);
    EXPECT_LT(packed.size(), noise.size() + noise.size() / 1000 + 16);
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

TEST(CompressUtilsTest, BytesAfterTheEndOfTheStreamAreRefused) {
    const auto data = randomBytes(3000, 5);
    const auto packed = CompressUtils::Compress(data);
    for (const std::vector<uint8_t>& tail :
         {std::vector<uint8_t>{0}, std::vector<uint8_t>{0x03, 0x00}, CompressUtils::Compress(data)}) {
        auto longer = packed;
        longer.insert(longer.end(), tail.begin(), tail.end());
        try {
            (void)CompressUtils::Decompress(longer);
            ADD_FAILURE() << tail.size() << " bytes after the stream were accepted";
        } catch (const CompressError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Compress: " + std::to_string(tail.size()) + " bytes after the end of the stream");
        }
    }
    EXPECT_EQ(CompressUtils::Decompress(packed), data);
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
