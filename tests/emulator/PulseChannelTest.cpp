// Pulse channels: duty sequences, the period floor, the sweep (the two channels' decrease and
// the muting rule), the envelope, and a timer that keeps no deficit through silence.
#include "SoundTestMachine.h"

#include <gtest/gtest.h>

namespace octopad {
namespace {

using soundtest::SoundMachine;

// A channel enabled through $4015, length loaded, constant volume 15, sweep off.
PulseChannel& sounding(SoundMachine& m, bool first, int32_t period, int32_t duty = 2) {
    Apu& p = m.apu();
    const int32_t base = first ? 0x4000 : 0x4004;
    p.writeReg(0x4015, 0x03);
    p.writeReg(base + 0, (duty << 6) | 0x3F);
    p.writeReg(base + 1, 0x08);
    p.writeReg(base + 2, period & 0xFF);
    p.writeReg(base + 3, 0x08 | ((period >> 8) & 7));
    return first ? p.square1 : p.square2;
}

TEST(PulseChannelTest, DutySequencesStepEveryTwoPeriods) {
    const int32_t expected[4][8] = {{0, 1, 0, 0, 0, 0, 0, 0},
                                    {0, 1, 1, 0, 0, 0, 0, 0},
                                    {0, 1, 1, 1, 1, 0, 0, 0},
                                    {1, 0, 0, 1, 1, 1, 1, 1}};
    for (int32_t duty = 0; duty < 4; ++duty) {
        SoundMachine m;
        PulseChannel& sq = sounding(m, true, 100, duty);
        sq.progTimerCount = 1;
        for (int32_t step = 0; step < 16; ++step) {
            sq.clockTimer(1); // the duty step happens here, then lasts 2 x 101 cycles
            const int32_t pos = (step + 1) & 7;
            EXPECT_EQ(sq.squareCounter, pos);
            EXPECT_EQ(sq.sampleValue, 15 * expected[duty][pos]) << "duty " << duty << " step " << pos;
            sq.clockTimer(2 * 101 - 1);
            EXPECT_EQ(sq.squareCounter, pos) << "no step before the period ends";
        }
    }
}

TEST(PulseChannelTest, PeriodsBelowEightAreSilent) {
    for (auto [period, sounds] : {std::pair{7, false}, std::pair{8, true}}) {
        SoundMachine m;
        PulseChannel& sq = sounding(m, true, period, 3); // duty 3: step 0 is high
        sq.squareCounter = 0;
        sq.updateSampleValue();
        EXPECT_EQ(sq.sampleValue, sounds ? 15 : 0) << "period " << period;
    }
}

TEST(PulseChannelTest, SweepChangesThePeriodOrMutesPastTheTimersRange) {
    struct Case {
        const char* name;
        bool first;
        int32_t reg1; // $4001/$4005: enabled, divider period 1, mode, shift
        int32_t period;
        int32_t after;
        bool muted;
    };
    const Case cases[] = {
        // Decrease: square 1 subtracts in ones' complement, one more than square 2.
        {"square 1 down, shift 1", true, 0x89, 256, 127, false},
        {"square 2 down, shift 1", false, 0x89, 256, 128, false},
        {"square 1 down, shift 3", true, 0x8B, 0x400, 0x400 - 0x80 - 1, false},
        {"square 2 down, shift 3", false, 0x8B, 0x400, 0x400 - 0x80, false},
        // Increase within the 11-bit timer.
        {"up, shift 1, fits", true, 0x81, 0x500, 0x780, false},
        {"up, shift 2, reaches $7FF", false, 0x82, 0x666, 0x7FF, false},
        // Increase past $7FF: the channel is muted and the period stays.
        {"up, shift 1, past $7FF", true, 0x81, 0x600, 0x600, true},
        {"up, shift 1, past $7FF (square 2)", false, 0x81, 0x7FF, 0x7FF, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMachine m;
        Apu& p = m.apu();
        PulseChannel& sq = sounding(m, c.first, c.period, 3);
        p.writeReg(c.first ? 0x4001 : 0x4005, c.reg1);
        sq.squareCounter = 0;
        sq.updateSampleValue();
        EXPECT_EQ(sq.sampleValue, c.muted ? 0 : 15);
        sq.clockSweep(); // the divider is 0 after reset: this clock sweeps
        EXPECT_EQ(sq.progTimerMax, c.after);
        EXPECT_EQ(sq.sweepCarry, c.muted);
    }
}

TEST(PulseChannelTest, RaisingTargetPastTheTimerMutesEvenWithTheSweepOff) {
    // Shift 0 doubles the period as the target: $3FF still fits, $400 does not.
    for (auto [period, muted] : {std::pair{0x3FF, false}, std::pair{0x400, true}}) {
        SoundMachine m;
        PulseChannel& sq = sounding(m, true, period, 3);
        m.apu().writeReg(0x4001, 0x00); // sweep off, increase mode, shift 0
        sq.squareCounter = 0;
        sq.updateSampleValue();
        EXPECT_EQ(sq.sampleValue, muted ? 0 : 15) << "period " << period;
    }
}

TEST(PulseChannelTest, SweepDividerReloadsAfterARegisterWrite) {
    SoundMachine m;
    Apu& p = m.apu();
    PulseChannel& sq = sounding(m, true, 0x100);
    p.writeReg(0x4001, 0xB9); // enabled, divider period 4, decrease, shift 1
    sq.sweepCounter = 1;
    sq.clockSweep(); // sweeps now, then reloads the divider
    EXPECT_EQ(sq.progTimerMax, 0x100 - 0x80 - 1);
    EXPECT_EQ(sq.sweepCounter, 4);
    for (int i = 0; i < 3; ++i)
        sq.clockSweep();
    EXPECT_EQ(sq.progTimerMax, 0x7F);
    sq.clockSweep();
    EXPECT_EQ(sq.progTimerMax, 0x7F - 0x3F - 1);
}

TEST(PulseChannelTest, EnvelopeDecaysOncePerClockAndLoopsWhenAsked) {
    for (bool loop : {false, true}) {
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(0x4015, 0x01);
        p.writeReg(0x4000, loop ? 0x20 : 0x00); // envelope, rate 0 (one step per clock)
        p.writeReg(0x4003, 0x08);
        PulseChannel& sq = p.square1;
        std::vector<int32_t> levels;
        for (int i = 0; i < 18; ++i) {
            sq.clockEnvDecay();
            levels.push_back(sq.envelope.decayLevel);
        }
        std::vector<int32_t> expected;
        for (int v = 15; v >= 0; --v)
            expected.push_back(v);
        expected.push_back(loop ? 15 : 0);
        expected.push_back(loop ? 14 : 0);
        EXPECT_EQ(levels, expected) << (loop ? "looping" : "one-shot");
        EXPECT_EQ(sq.envelope.volume, expected.back());
    }
}

TEST(PulseChannelTest, LengthWriteWhileDisabledStillRestartsTheEnvelope) {
    SoundMachine m;
    PulseChannel& sq = m.apu().square1;
    m.apu().writeReg(0x4003, 0xF8);
    EXPECT_EQ(sq.lengthCounter, 0);
    EXPECT_TRUE(sq.envelope.start);
}

TEST(PulseChannelTest, TimerKeepsNoDeficitThroughASilentPeriod) {
    // Ten emulated seconds at period 0 (after reset) must not delay the first note.
    SoundMachine m;
    PulseChannel& sq = m.apu().square1;
    for (int i = 0; i < 1789773 * 10 / 7; ++i)
        sq.clockTimer(7);
    EXPECT_GT(sq.progTimerCount, 0);
    EXPECT_LE(sq.progTimerCount, 2);
    sq.progTimerMax = 253;
    sq.clockTimer(7);
    const int32_t steps = sq.squareCounter;
    sq.clockTimer(2 * 254 - 7); // less than one period later: exactly one more step
    sq.clockTimer(7);
    EXPECT_EQ((sq.squareCounter - steps) & 7, 1);
}

} // namespace
} // namespace octopad
