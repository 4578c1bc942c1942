// The output volume: scales the samples, and a change ramps across one block without a jump.
#include "app/audio/OutputGain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace octopad::app;

// Checks how volume settings become gains, then how a gain scales interleaved stereo samples. The
// gain object keeps state between calls: Reset sets the starting gain, and Apply ramps from there
// to its target.
TEST(OutputGainTest, VolumeSettingsMapToGains) {
    const std::pair<int, float> cases[] = {{0, 0.0f},   {5, 0.05f}, {55, 0.55f},
                                           {100, 1.0f}, {-5, 0.0f}, {150, 1.0f}};
    for (auto [volume, gain] : cases)
        EXPECT_FLOAT_EQ(OutputGain::GainOf(volume), gain) << volume;
}

TEST(OutputGainTest, AChangeRampsAcrossOneBlockThenHolds) {
    constexpr int FRAMES = 512;
    struct Case {
        float from, to;
    };
    for (const Case c : {Case{1.0f, 0.25f}, Case{0.0f, 1.0f}, Case{0.6f, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        OutputGain gain;
        gain.Reset(c.from);
        // The input is constant, so any difference between frames comes from the gain alone.
        std::vector<float> block(FRAMES * 2, 0.8f);
        gain.Apply(block, 2, c.to);
        // An even ramp from 1.0 to 0.25 moves 0.75 * 0.8 / 512, about 0.00117 a frame; 1e-6 allows
        // for float rounding.
        const float largestStep = std::fabs(c.to - c.from) * 0.8f / FRAMES + 1e-6f;
        // Starting at the old gain's level makes a jump on the very first frame fail too.
        float previous = 0.8f * c.from;
        for (int f = 0; f < FRAMES; ++f) {
            EXPECT_FLOAT_EQ(block[size_t(2 * f)], block[size_t(2 * f + 1)]) << "the channels differ at " << f;
            ASSERT_LE(std::fabs(block[size_t(2 * f)] - previous), largestStep) << "a jump at frame " << f;
            previous = block[size_t(2 * f)];
        }
        EXPECT_NEAR(block.back(), 0.8f * c.to, 1e-6f);
        // The next block is scaled evenly by the new gain.
        std::vector<float> next(FRAMES * 2, -0.5f);
        gain.Apply(next, 2, c.to);
        for (float sample : next)
            ASSERT_FLOAT_EQ(sample, -0.5f * c.to);
    }
}
