// The audio thread's ring reader: in ten simulated minutes of steady play with the machine's and
// the output's rates apart, the ring neither runs dry nor fills up; an output device 2 % slow
// or fast keeps the buffered sound under 100 ms without a dry block; start-up waits for the
// target fill; a dry ring is reported; stretching keeps the signal's shape.
#include "app/audio/AudioStretch.h"
#include "common/CircularBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace octopad;
using namespace octopad::app;

namespace {

struct Played {
    int underruns = 0;
    int dropped = 0;
    int32_t minFill = INT32_MAX, maxFill = 0;
    uint64_t droppedBlocks = 0, repeatedBlocks = 0;
};

// Simulates aSeconds of play: the machine puts its pairs in bursts of one video frame at 60 per
// second, at aPairsPerSecond; the output (a fake device) takes blocks of aFrames pairs at
// aOutputRate pairs per second.
Played Simulate(double aPairsPerSecond, int aFrames, double aSeconds, double aOutputRate = 44100.0) {
    CircularBuffer ring(50000);
    AudioStretch reader;
    std::vector<float> block(size_t(aFrames) * 2);
    Played run;
    double produced = 0; // pairs owed to the ring so far
    int64_t frame = 0, blocks = 0;
    const double blockTime = aFrames / aOutputRate;
    while (frame / 60.0 < aSeconds) {
        const double nextFrame = (frame + 1) / 60.0, nextBlock = (blocks + 1) * blockTime;
        if (nextFrame <= nextBlock) {
            produced += aPairsPerSecond / 60.0;
            for (; produced >= 1; produced -= 1)
                run.dropped += ring.Put(0.25f, -0.25f) ? 0 : 1;
            ++frame;
        } else {
            // The fill a block finds, as the sound output counts it.
            const bool wasPrimed = reader.Primed();
            const int32_t fill = ring.Size();
            if (!reader.Read(ring, block)) ++run.underruns;
            if (wasPrimed && blocks > 100) {
                run.minFill = std::min(run.minFill, fill);
                run.maxFill = std::max(run.maxFill, fill);
            }
            ++blocks;
        }
    }
    run.droppedBlocks = reader.DroppedBlocks();
    run.repeatedBlocks = reader.RepeatedBlocks();
    return run;
}

} // namespace

TEST(AudioStretchTest, SteadyPlayNeitherRunsDryNorFillsUp) {
    struct Case {
        const char* what;
        double pairsPerSecond;
        int frames;
    };
    const Case cases[] = {
        {"the machine at 60 fps: 0.16 % slow", 44100.0 * 60.0 / 60.0988, 1024},
        {"the same with blocks of 512 pairs", 44100.0 * 60.0 / 60.0988, 512},
        {"the same with blocks of 2048 pairs", 44100.0 * 60.0 / 60.0988, 2048},
        {"a host clock 0.3 % fast", 44100.0 * 1.003, 1024},
        {"a host clock 0.3 % slow", 44100.0 * 0.997, 1024},
    };
    for (const Case& c : cases) {
        const Played run = Simulate(c.pairsPerSecond, c.frames, 600);
        EXPECT_EQ(run.underruns, 0) << c.what;
        EXPECT_EQ(run.dropped, 0) << c.what;
        EXPECT_GT(run.minFill, 0) << c.what;
        EXPECT_LT(run.maxFill, 3 * AudioStretch::TargetFill(size_t(c.frames) * 2)) << c.what;
    }
}

TEST(AudioStretchTest, AnOutputTwoPerCentOffKeepsTheSoundUnder100Milliseconds) {
    // Beyond what the rate control makes up (1 %), whole blocks are dropped or played twice.
    constexpr double machine = 44100.0 * 60.0 / 60.0988;
    constexpr int32_t floats100ms = 2 * 4410;
    struct Case {
        const char* what;
        double outputRate;
        bool drops;
    };
    const Case cases[] = {{"an output 2 % slow", 44100.0 * 0.98, true},
                          {"an output 2 % fast", 44100.0 * 1.02, false}};
    for (const Case& c : cases) {
        const Played run = Simulate(machine, 1024, 600, c.outputRate);
        EXPECT_EQ(run.underruns, 0) << c.what;
        EXPECT_EQ(run.dropped, 0) << c.what;
        EXPECT_LT(run.maxFill, floats100ms) << c.what;
        EXPECT_GT(run.minFill, 2 * 1024) << c.what << ": a whole block is always there";
        // About 1 % of the blocks (the part the rate control does not cover).
        const uint64_t adjusted = c.drops ? run.droppedBlocks : run.repeatedBlocks;
        EXPECT_GT(adjusted, 100u) << c.what;
        EXPECT_EQ(c.drops ? run.repeatedBlocks : run.droppedBlocks, 0u) << c.what;
    }
}

TEST(AudioStretchTest, StartWaitsForTheTargetAndADryRingIsReported) {
    CircularBuffer ring(50000);
    AudioStretch reader;
    std::vector<float> block(2048, 7.0f);
    const int32_t target = AudioStretch::TargetFill(block.size());
    for (int i = 0; i < target / 2 - 1; ++i)
        ring.Put(0.5f, 0.5f);
    EXPECT_TRUE(reader.Read(ring, block)) << "filling up is no underrun";
    EXPECT_FALSE(reader.Primed());
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float f) { return f == 0.0f; }));
    ring.Put(0.5f, 0.5f);
    ring.Put(0.5f, 0.5f);
    EXPECT_TRUE(reader.Read(ring, block));
    EXPECT_TRUE(reader.Primed());
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float f) { return f == 0.5f; }));
    // Play until the ring runs dry: reported once, then it fills up again first.
    int dry = 0;
    for (int i = 0; i < 10; ++i)
        dry += reader.Read(ring, block) ? 0 : 1;
    EXPECT_EQ(dry, 1);
    EXPECT_FALSE(reader.Primed());
    EXPECT_GT(ring.Size(), 0) << "a dry block consumes nothing";
}

TEST(AudioStretchTest, StretchingKeepsTheSignalsShape) {
    // A ramp (left) and its negation (right), well above the target (below the drop mark): the
    // block is squeezed.
    CircularBuffer ring(50000);
    AudioStretch reader;
    std::vector<float> block(2048);
    for (int i = 0; i < AudioStretch::DropFill(block.size()) / 2 - 1; ++i)
        ring.Put(float(i), -float(i));
    const int32_t before = ring.Size();
    ASSERT_TRUE(reader.Read(ring, block));
    const int32_t taken = before - ring.Size();
    EXPECT_GT(taken, int32_t(block.size())) << "too full: more input than output";
    EXPECT_LE(taken, int32_t(block.size() * (1 + AudioStretch::MAX_RATE_ADJUST)) + 2);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_EQ(block[block.size() - 2], float(taken / 2 - 1)) << "the last input frame ends the block";
    for (size_t i = 2; i < block.size(); i += 2) {
        EXPECT_GT(block[i], block[i - 2]);
        EXPECT_EQ(block[i + 1], -block[i]);
    }
}
