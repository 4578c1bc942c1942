// Triangle channel: the 32-step level sequence, the linear counter with its control bit, the
// timer loop, and the ultrasonic periods that hold a constant level.
#include "SoundTestMachine.h"

#include <gtest/gtest.h>

namespace octopad {
namespace {

using soundtest::SoundMachine;

// Enabled, linear counter control set (reloads at every clock), length loaded, period given.
TriangleChannel& running(SoundMachine& m, int32_t period) {
    Apu& p = m.apu();
    p.writeReg(0x4015, 0x04);
    p.writeReg(0x4008, 0xFF);
    p.writeReg(0x400A, period & 0xFF);
    p.writeReg(0x400B, 0x08 | ((period >> 8) & 7));
    p.triangle.clockLinearCounter();
    return p.triangle;
}

TEST(TriangleChannelTest, LevelFallsAndRisesOverThirtyTwoSteps) {
    SoundMachine m;
    TriangleChannel& tri = m.apu().triangle;
    EXPECT_EQ(tri.sampleValue, 15) << "after reset, before the first step";
    running(m, 100);
    std::vector<int32_t> levels;
    for (int i = 0; i < 32; ++i) {
        tri.progTimerCount = 1;
        tri.clockTimer(1);
        levels.push_back(tri.sampleValue);
    }
    std::vector<int32_t> expected;
    for (int v = 14; v >= 0; --v)
        expected.push_back(v * 16); // steps 1..15
    for (int v = 0; v <= 15; ++v)
        expected.push_back(v * 16); // steps 16..31
    expected.push_back(15 * 16);    // step 0 again
    EXPECT_EQ(levels, expected);
}

TEST(TriangleChannelTest, TimerTakesEveryStepThatACallCovers) {
    SoundMachine m;
    TriangleChannel& tri = running(m, 2); // steps of 3 cycles
    tri.progTimerCount = 1;
    const int32_t before = tri.triangleCounter;
    tri.clockTimer(7); // count falls to -6: three steps, count 3
    EXPECT_EQ(tri.triangleCounter, (before + 3) & 31);
    EXPECT_EQ(tri.progTimerCount, 3);
}

TEST(TriangleChannelTest, LinearCounterReloadsCountsDownAndStopsTheWave) {
    SoundMachine m;
    Apu& p = m.apu();
    TriangleChannel& tri = p.triangle;
    p.writeReg(0x4015, 0x04);
    p.writeReg(0x4008, 0x03); // control clear, reload value 3
    p.writeReg(0x400A, 100);
    p.writeReg(0x400B, 0x08);
    std::vector<int32_t> counts;
    for (int i = 0; i < 5; ++i) {
        tri.clockLinearCounter();
        counts.push_back(tri.linearCounter);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{3, 2, 1, 0, 0}));
    EXPECT_FALSE(tri.sampleCondition);
    const int32_t step = tri.triangleCounter, level = tri.sampleValue;
    tri.clockTimer(1000);
    EXPECT_EQ(tri.triangleCounter, step) << "the sequence holds where it is";
    EXPECT_EQ(tri.sampleValue, level);

    // With the control bit set the counter reloads at every clock and the length is frozen.
    p.writeReg(0x4008, 0x83);
    p.writeReg(0x400B, 0x08); // sets the reload flag, which the control bit then keeps set
    for (int i = 0; i < 4; ++i)
        tri.clockLinearCounter();
    EXPECT_EQ(tri.linearCounter, 3);
    EXPECT_FALSE(tri.lengthCounterEnable);
    const int32_t length = tri.lengthCounter;
    tri.clockLengthCounter();
    EXPECT_EQ(tri.lengthCounter, length);
}

TEST(TriangleChannelTest, UltrasonicPeriodsHoldAConstantLevel) {
    // Below period 8 the sequence still steps, but the sampled level is frozen, so the output
    // is a held level (which the high-pass filter takes to silence), not a whine.
    SoundMachine m;
    Apu& p = m.apu();
    TriangleChannel& tri = running(m, 5);
    EXPECT_FALSE(tri.sampleCondition);
    const int32_t held = p.triValue;
    const int32_t step = tri.triangleCounter;
    m.run(1789773 / 2, 4);
    EXPECT_NE(tri.triangleCounter, step);
    EXPECT_EQ(p.triValue, held);
    EXPECT_EQ(soundtest::peak(m.pairs, m.pairs.size() - 2000, m.pairs.size()), 0.0);
}

} // namespace
} // namespace octopad
