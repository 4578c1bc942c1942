// Noise channel: both modes of the shift register, the period table, a timer that waits while
// no period is set, and the level held through a disable until the next shift.
#include "SoundTestMachine.h"

#include <gtest/gtest.h>

namespace octopad {
namespace {

using soundtest::SoundMachine;

// Timer period 4 with the count at 1: each clockTimer(4) afterwards is one shift.
NoiseChannel& shifting(SoundMachine& m, int32_t mode) {
    Apu& p = m.apu();
    p.writeReg(0x4015, 0x08);
    p.writeReg(0x400C, 0x1F);            // constant volume 15
    p.writeReg(0x400E, (mode << 7) | 0); // period index 0: 4 cycles
    p.writeReg(0x400F, 0x08);
    p.noise.progTimerCount = 4;
    return p.noise;
}

TEST(NoiseChannelTest, LongModeShiftsFromOne) {
    SoundMachine m;
    NoiseChannel& n = shifting(m, 0);
    for (int i = 1; i <= 13; ++i) {
        n.clockTimer(4);
        EXPECT_EQ(n.randomBit, 1) << "shift " << i;
        EXPECT_EQ(n.sampleValue, 15);
    }
    const std::pair<int32_t, int32_t> next[] = {{0x4001, 0}, {0x8003, 0}, {0x10006, 1}};
    for (auto [reg, bit] : next) {
        n.clockTimer(4);
        EXPECT_EQ(n.shiftReg, reg);
        EXPECT_EQ(n.randomBit, bit);
        EXPECT_EQ(n.sampleValue, 15 * bit);
    }
}

TEST(NoiseChannelTest, SilentChannelShiftsItsRegisterAsAnAudibleOne) {
    // A silent channel advances its register by whole runs of shifts, an audible one shift by
    // shift: after every call of any length both hold the same register, count and bits.
    for (int32_t mode : {0, 1}) {
        for (int32_t periodIndex : {0, 1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " period index " << periodIndex);
            SoundMachine silent, audible;
            NoiseChannel& s = shifting(silent, mode);
            NoiseChannel& a = shifting(audible, mode);
            silent.apu().writeReg(0x400C, 0x10); // constant volume 0
            for (SoundMachine* m : {&silent, &audible})
                m->apu().writeReg(0x400E, (mode << 7) | periodIndex);
            uint32_t lcg = 12345;
            for (int call = 0; call < 3000; ++call) {
                lcg = lcg * 1103515245u + 12345u;
                const int32_t n = 1 + static_cast<int32_t>((lcg >> 16) % 97); // up to 24 shifts
                s.clockTimer(n);
                a.clockTimer(n);
                ASSERT_EQ(s.shiftReg, a.shiftReg) << "call " << call;
                ASSERT_EQ(s.progTimerCount, a.progTimerCount);
                ASSERT_EQ(s.randomBit, a.randomBit);
                ASSERT_EQ(s.tmp, a.tmp);
                ASSERT_EQ(s.sampleValue, 0);
            }
        }
    }
}

TEST(NoiseChannelTest, SequenceLengthsOfBothModes) {
    for (auto [mode, length] : {std::pair{0, 32767}, std::pair{1, 93}}) {
        SoundMachine m;
        NoiseChannel& n = shifting(m, mode);
        int32_t shifts = 0;
        do {
            n.clockTimer(4);
            ++shifts;
        } while ((n.shiftReg & 0x7FFF) != 1 && shifts < 40000);
        EXPECT_EQ(shifts, length) << "mode " << mode;
    }
}

TEST(NoiseChannelTest, PeriodTableSetsTheShiftRate) {
    const int32_t periods[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};
    for (int32_t index = 0; index < 16; ++index) {
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(0x400E, index);
        NoiseChannel& n = p.noise;
        EXPECT_EQ(n.progTimerMax, periods[index]);
        int32_t shifts = 0;
        for (int32_t cycle = 0; cycle < 10 * periods[index]; cycle += 3) {
            const int32_t before = n.progTimerCount;
            n.clockTimer(3);
            if (n.progTimerCount > before) ++shifts; // the count was reloaded: one shift
        }
        EXPECT_NEAR(shifts, 10, 1) << "index " << index;
    }
}

TEST(NoiseChannelTest, TimerWaitsWhileNoPeriodIsSet) {
    SoundMachine m;
    NoiseChannel& n = m.apu().noise;
    ASSERT_EQ(n.progTimerMax, 0);
    for (int i = 0; i < 1000000; ++i)
        n.clockTimer(7);
    EXPECT_EQ(n.progTimerCount, 0) << "no count builds up before the first $400E write";
    m.apu().writeReg(0x400E, 0x00);
    n.clockTimer(1);
    EXPECT_EQ(n.shiftReg, 2) << "the first shift comes at once";
}

TEST(NoiseChannelTest, DisablingHoldsTheLevelUntilTheNextShift) {
    SoundMachine m;
    NoiseChannel& n = shifting(m, 0);
    n.clockTimer(4);
    ASSERT_EQ(n.sampleValue, 15);
    m.apu().writeReg(0x4015, 0x00);
    EXPECT_EQ(n.lengthCounter, 0);
    EXPECT_EQ(n.sampleValue, 15);
    n.clockTimer(4);
    EXPECT_EQ(n.sampleValue, 0);
}

} // namespace
} // namespace octopad
