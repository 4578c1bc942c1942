// The sound unit: timing at the defaults, the mixer, the frame sequencer and its interrupt at
// their cycles, the $4015/$4017 register rules, power-on and the reset button, programmed tones
// and the snapshot record.
#include "SoundTestMachine.h"

#include <gtest/gtest.h>

namespace octopad {
namespace {

using soundtest::SoundMachine;

// The harness's $4017 writes fall on an even cycle (the CPU stands at cycle 0): the sequencer
// restarts 3 cycles later, and its first flag cycle is 29828 cycles after that.
constexpr int32_t WRITE_DELAY = 3;
constexpr int32_t FLAG_AFTER_WRITE = WRITE_DELAY + 29828; // cycles run until the flag is up
// Cycles after the sequencer's restart (four-step mode) at which the k-th half-frame clock falls.
int64_t halfClockAt(int64_t k) {
    return (k - 1) / 2 * 29830 + (k % 2 == 1 ? 14913 : 29829);
}

bool frameLine(SoundMachine& m) {
    return (m.cpu().irqLines & Cpu::IRQ_SRC_APU_FRAME) != 0;
}

TEST(ApuTest, TimingTablesAndWeightsAtTheDefaults) {
    SoundMachine m;
    Apu& p = m.apu();
    EXPECT_EQ(p.sampleTimerMax, 41558);
    EXPECT_EQ(p.frameTime, 14915);
    EXPECT_EQ(
        (std::array<int32_t, 4>{p.square_table[0], p.square_table[1], p.square_table[2], p.square_table[3]}),
        (std::array<int32_t, 4>{0, 36, 72, 108}));
    EXPECT_EQ((std::array<int32_t, 4>{p.tnd_table[0], p.tnd_table[1], p.tnd_table[2], p.tnd_table[3]}),
              (std::array<int32_t, 4>{0, 20, 41, 62}));
    EXPECT_EQ(p.square_table[511], 13258);
    EXPECT_EQ(p.tnd_table[3263], 36724);
    EXPECT_EQ(p.dacRange, 49982);
    EXPECT_EQ(p.dcValue, 24991);
    EXPECT_EQ((std::array<int32_t, 5>{p.stereoPosLSquare1, p.stereoPosLSquare2, p.stereoPosLTriangle,
                                      p.stereoPosLNoise, p.stereoPosLDMC}),
              (std::array<int32_t, 5>{80, 170, 100, 150, 128}));
    EXPECT_EQ((std::array<int32_t, 5>{p.stereoPosRSquare1, p.stereoPosRSquare2, p.stereoPosRTriangle,
                                      p.stereoPosRNoise, p.stereoPosRDMC}),
              (std::array<int32_t, 5>{176, 86, 156, 106, 128}));

    // Lookups, including indices off their tables.
    const std::array<int32_t, 32> lengths = {10, 254, 20,  2,  40, 4,  80, 6,  160, 8,  60,
                                             10, 14,  12,  26, 14, 12, 16, 24, 18,  48, 20,
                                             96, 22,  192, 24, 72, 26, 16, 28, 32,  30};
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(p.getLengthMax(i << 3), lengths[i]) << "index " << i;
    EXPECT_EQ(p.getDmcFrequency(15), 432);
    EXPECT_EQ(p.getDmcFrequency(16), 0);
    EXPECT_EQ(p.getNoiseWaveLength(15), 4068);
    EXPECT_EQ(p.getNoiseWaveLength(-1), 0);
}

TEST(ApuTest, MakesOnePairEverySamplePeriodAndHoldsBackCyclesPastIt) {
    SoundMachine m;
    m.run(1789773, 7); // one emulated second in instruction-sized steps
    EXPECT_NEAR(static_cast<double>(m.pairs.size()), 44100.46, 1.0);

    Apu& p = m.apu();
    p.sync();
    p.sampleTimer = 41000;
    p.extraCycles = 0;
    p.sync();
    const size_t before = m.pairs.size();
    p.clockFrameCounter(5); // room 558: one cycle reaches the sample point, four wait
    p.endFrame();           // the frame loop makes the counted cycles' pairs by the frame's end
    EXPECT_EQ(p.extraCycles, 4);
    EXPECT_EQ(m.pairs.size(), before + 1);
    EXPECT_EQ(p.sampleTimer, 41000 + 1024 - 41558);
}

TEST(ApuTest, CountedCyclesGiveTheSameOutputAsCallByCallProcessing) {
    // Cycles without an event are processed in batches; processing every call at once (sync)
    // must give the same pairs, stalls and state. Squares with sweep and envelope (only the duty
    // steps that change a level are events: every duty pattern, and an envelope that decays to
    // silence), noise that decays to silence (then clocked once per stretch) and a looping DMC
    // sample; the triangle is left out, its in-step interpolation is sampled per batch.
    using Writes = std::vector<std::pair<int32_t, int32_t>>;
    const Writes common = {{0x4017, 0x00}, {0x4010, 0x4E}, {0x4012, 0x01}, {0x4013, 0x03},
                           {0x4015, 0x1B}, {0x400C, 0x05}, {0x400E, 0x03}, {0x400F, 0x30}};
    const Writes squares[] = {
        // 50 % with a sweep; 25 %
        {{0x4000, 0x9A},
         {0x4001, 0xA3},
         {0x4002, 0x40},
         {0x4003, 0x29},
         {0x4004, 0x5F},
         {0x4005, 0x00},
         {0x4006, 0x09},
         {0x4007, 0x08}},
        // 12.5 % decaying to silence; 25 % negated
        {{0x4000, 0x01},
         {0x4001, 0x00},
         {0x4002, 0x80},
         {0x4003, 0x08},
         {0x4004, 0xD7},
         {0x4005, 0x00},
         {0x4006, 0x33},
         {0x4007, 0x08}},
    };
    for (size_t set = 0; set < std::size(squares); ++set) {
        SCOPED_TRACE(set);
        SoundMachine batched, direct;
        for (SoundMachine* m : {&batched, &direct}) {
            for (const Writes* w : {&common, &squares[set]})
                for (auto [reg, value] : *w)
                    m->apu().writeReg(reg, value);
        }
        const int32_t calls[] = {2, 3, 4, 2, 6, 3, 7, 2, 5, 3, 8, 8, 1};
        for (int i = 0; i < 200000; ++i) {
            const int32_t n = calls[i % 13];
            batched.apu().clockFrameCounter(n);
            batched.serveDmcFetch();
            direct.apu().clockFrameCounter(n);
            direct.apu().sync();
            direct.serveDmcFetch();
            if (i % 50000 == 49999) {
                for (SoundMachine* m : {&batched, &direct})
                    m->apu().writeReg(0x4003, 0x4A); // a new note
            }
        }
        batched.apu().sync();
        ASSERT_EQ(batched.pairs.size(), direct.pairs.size());
        EXPECT_TRUE(batched.pairs == direct.pairs);
        EXPECT_GT(soundtest::peak(batched.pairs, 0, batched.pairs.size()), 0.02);
        EXPECT_GT(batched.dmcFetches, 0) << "the DMC fetched bytes";
        EXPECT_EQ(batched.dmcFetches, direct.dmcFetches);
        EXPECT_EQ(batched.apu().ToBytes(), direct.apu().ToBytes());
    }
}

TEST(ApuTest, FrameCounterModesSelectedBy4017) {
    struct Case {
        int32_t value;
        bool fiveStep;
        bool clocksAtOnce; // lengths, sweeps, envelopes clocked by the write (after its delay)
        bool interrupt;    // the flag rises FLAG_AFTER_WRITE cycles later
    };
    for (const Case& c : {Case{0x00, false, false, true}, Case{0x40, false, false, false},
                          Case{0x80, true, true, false}, Case{0xC0, true, true, false}}) {
        SCOPED_TRACE(c.value);
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(0x4015, 0x01);
        p.writeReg(0x4000, 0x10);
        p.writeReg(0x4003, 0x08); // length 254
        m.run(100, 1);            // away from the power-on sequence's steps
        p.writeReg(0x4017, c.value);
        m.run(WRITE_DELAY - 1, 1);
        EXPECT_EQ(p.square1.lengthCounter, 254) << "the mode waits for its delay";
        m.run(1, 1);
        EXPECT_EQ(p.frameIrqCounterMax, c.fiveStep ? 5 : 4);
        EXPECT_EQ(p.square1.lengthCounter, c.clocksAtOnce ? 253 : 254);
        m.run(FLAG_AFTER_WRITE - WRITE_DELAY - 1, 1);
        EXPECT_FALSE(p.frameIrqActive);
        m.run(1, 1);
        EXPECT_EQ(p.frameIrqActive, c.interrupt);
        EXPECT_FALSE(frameLine(m)) << "the CPU's input sees the flag a cycle later";
        m.run(1, 1);
        EXPECT_EQ(frameLine(m), c.interrupt);
        EXPECT_EQ((p.readReg(0x4015) & 0x40) != 0, c.interrupt);
        m.run(1, 1);
        EXPECT_EQ((p.readReg(0x4015) & 0x40) != 0, c.interrupt) << "set on a third cycle";
        EXPECT_EQ(p.readReg(0x4015) & 0x40, 0) << "and not again";
    }
}

TEST(ApuTest, FrameInterruptFlagIsAcknowledgedOnlyByReadOrInhibit) {
    struct Case {
        const char* action;
        int32_t write4017; // -1: read $4015 instead
        bool flagStays;
    };
    for (const Case& c : {Case{"$4017 <- $00", 0x00, true}, Case{"$4017 <- $80", 0x80, true},
                          Case{"$4017 <- $40", 0x40, false}, Case{"$4017 <- $C0", 0xC0, false},
                          Case{"read $4015", -1, false}}) {
        SCOPED_TRACE(c.action);
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(0x4017, 0x00);
        m.run(FLAG_AFTER_WRITE + 3, 1); // past the three cycles that set the flag
        ASSERT_TRUE(p.frameIrqActive);
        ASSERT_TRUE(frameLine(m));
        if (c.write4017 >= 0) {
            p.writeReg(0x4017, c.write4017);
        } else {
            EXPECT_EQ(p.readReg(0x4015) & 0x40, 0x40);
        }
        EXPECT_EQ(p.frameIrqActive, c.flagStays);
        EXPECT_EQ(frameLine(m), c.flagStays); // an acknowledged request is withdrawn from the CPU
        EXPECT_EQ((p.readReg(0x4015) & 0x40) != 0, c.flagStays);
        EXPECT_EQ(p.readReg(0x4015) & 0x40, 0); // the read above acknowledged it
    }
}

TEST(ApuTest, PowerOnActsAsA4017WriteOfZeroAndResetWritesTheLastValueAgain) {
    // Power-on: four-step mode with the interrupt allowed, the sequencer just restarted. The
    // reset button writes the last $4017 value again the same way (here $40: no flag) and clears
    // the flag; registers keep working at once, with no start-up hold.
    SoundMachine m;
    Apu& p = m.apu();
    EXPECT_TRUE(p.frameIrqEnabled);
    EXPECT_EQ(p.countSequence, 0);
    EXPECT_FALSE(p.frameIrqActive);
    m.run(29827, 1);
    EXPECT_FALSE(p.frameIrqActive);
    m.run(1, 1);
    EXPECT_TRUE(p.frameIrqActive);
    m.nes->reset();
    EXPECT_FALSE(p.frameIrqActive) << "the reset button clears the flag";
    EXPECT_TRUE(p.frameIrqEnabled) << "the last value written was the power-on $00";
    EXPECT_EQ(p.sequencerCycle, Apu::POWER_ON_SEQUENCER_CYCLE);

    p.writeReg(0x4017, 0x40);
    m.run(10, 1);
    p.writeReg(0x4015, 0x01);
    p.writeReg(0x4003, 0x08);
    m.nes->reset();
    EXPECT_FALSE(p.frameIrqEnabled) << "$40 written again";
    EXPECT_EQ(p.square1.lengthCounter, 0) << "$4015 cleared";
    p.writeReg(0x4015, 0x01);
    p.writeReg(0x4003, 0x08);
    EXPECT_EQ(p.readReg(0x4015) & 0x01, 0x01) << "works at once";
    const size_t pairs = m.pairs.size();
    m.run(halfClockAt(1), 1);
    EXPECT_EQ(p.square1.lengthCounter, 253) << "counting at once, the first half clock in time";
    EXPECT_GT(m.pairs.size(), pairs);
    m.run(29829 - 1 - halfClockAt(1), 1);
    EXPECT_FALSE(p.frameIrqActive) << "inhibited";
}

// Square 1, square 2, triangle and noise: their enable bit, length register and control register.
struct LengthChannel {
    const char* name;
    int32_t bit;
    int32_t lengthReg;
    int32_t controlReg;
    int32_t countingControl; // control value with the length counter counting
    int32_t (*counter)(Apu&);
};
const LengthChannel LENGTH_CHANNELS[] = {
    {"square 1", 0x01, 0x4003, 0x4000, 0x10, [](Apu& p) { return p.square1.lengthCounter; }},
    {"square 2", 0x02, 0x4007, 0x4004, 0x10, [](Apu& p) { return p.square2.lengthCounter; }},
    {"triangle", 0x04, 0x400B, 0x4008, 0x7F, [](Apu& p) { return p.triangle.lengthCounter; }},
    {"noise", 0x08, 0x400F, 0x400C, 0x10, [](Apu& p) { return p.noise.lengthCounter; }},
};

TEST(ApuTest, LengthLoadsOnlyWhileEnabledAndStatusFollowsTheCounter) {
    for (const LengthChannel& c : LENGTH_CHANNELS) {
        SCOPED_TRACE(c.name);
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(c.lengthReg, 0x08); // disabled: the load is ignored
        EXPECT_EQ(c.counter(p), 0);
        EXPECT_EQ(p.readReg(0x4015) & c.bit, 0);
        p.writeReg(0x4015, c.bit);
        p.writeReg(c.lengthReg, 0x08);
        EXPECT_EQ(c.counter(p), 254);
        EXPECT_EQ(p.readReg(0x4015) & 0x1F, c.bit);
        p.writeReg(0x4015, 0x00); // disabling clears the counter
        EXPECT_EQ(c.counter(p), 0);
        EXPECT_EQ(p.readReg(0x4015) & 0x1F, 0);
    }
}

TEST(ApuTest, LengthCounterSilencesAfterTheTablesCount) {
    // In four-step mode lengths are clocked twice a sequence, 14913 and 29829 cycles in.
    for (int32_t index : {0, 3, 31}) {
        for (const LengthChannel& c : LENGTH_CHANNELS) {
            SCOPED_TRACE(std::string(c.name) + " index " + std::to_string(index));
            SoundMachine m;
            Apu& p = m.apu();
            p.writeReg(0x4015, c.bit);
            p.writeReg(c.controlReg, c.countingControl);
            p.writeReg(c.lengthReg, index << 3);
            const int32_t count = p.getLengthMax(index << 3);
            p.writeReg(0x4017, 0x40);
            const int64_t lastClock = WRITE_DELAY + halfClockAt(count);
            m.run(lastClock - 1, 1);
            EXPECT_EQ(c.counter(p), 1);
            EXPECT_EQ(p.readReg(0x4015) & c.bit, c.bit);
            m.run(1, 1);
            EXPECT_EQ(c.counter(p), 0);
            EXPECT_EQ(p.readReg(0x4015) & c.bit, 0);
        }
    }
}

TEST(ApuTest, ProgrammedTonesSoundAtTheirFrequencyAndStopWhenDisabled) {
    struct Case {
        const char* name;
        int32_t enable;
        std::vector<std::pair<int32_t, int32_t>> writes;
        double hz;
    };
    const Case cases[] = {
        {"square 1, period 253",
         0x01,
         {{0x4000, 0xBF}, {0x4001, 0x08}, {0x4002, 253}, {0x4003, 0x08}},
         1789772.5 / (16 * 254)},
        {"square 2, period 1000",
         0x02,
         {{0x4004, 0x7F}, {0x4005, 0x08}, {0x4006, 1000 & 0xFF}, {0x4007, 0x08 | (1000 >> 8)}},
         1789772.5 / (16 * 1001)},
        {"triangle, period 400",
         0x04,
         {{0x4008, 0xFF}, {0x400A, 400 & 0xFF}, {0x400B, 0x08 | (400 >> 8)}},
         1789772.5 / (32 * 401)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(0x4015, c.enable);
        for (auto [reg, value] : c.writes)
            p.writeReg(reg, value);
        m.run(1789773 / 2, 4);
        const size_t half = m.pairs.size();
        EXPECT_NEAR(soundtest::measureFrequency(m.pairs, half / 5, half, m.pairRate()), c.hz, c.hz * 0.01);
        EXPECT_GT(soundtest::peak(m.pairs, half / 5, half), 0.02);

        p.writeReg(0x4015, 0x00);
        m.run(1789773 / 5, 4); // the high-pass filter settles
        const size_t settled = m.pairs.size();
        m.run(1789773 / 5, 4);
        EXPECT_LT(soundtest::peak(m.pairs, settled, m.pairs.size()), 0.001);
    }
}

TEST(ApuTest, MixerClampsItsTableIndicesAtBothEnds) {
    SoundMachine m;
    Apu& p = m.apu();
    p.setPanning({80, 170, 256, 256, 256});
    // Triangle, noise and DMC at their maxima, fully left: (3 x 256 + 2 x 240 + 2032) x 256 >> 8
    // = 3280, past the table's end.
    p.accCount = 0;
    p.triangle.sampleValue = 256;
    p.noise.accValue = 15;
    p.noise.accCount = 1;
    p.dmc.sample = 127;
    p.sample();
    EXPECT_EQ(p.prevSampleL, p.tnd_table[3263] - p.dcValue);
    // A level below zero (only a damaged state can hold one) reads entry 0, not before the table.
    p.triangle.sampleValue = -500;
    p.noise.accValue = 0;
    p.dmc.sample = 0;
    p.sample();
    EXPECT_EQ(p.prevSampleL, -p.dcValue);
}

TEST(ApuTest, HighPassFilterSettlesAtExactlyZeroFromEitherSide) {
    // A held level (a channel stopped mid-wave) leaves a residue in the filter; it must leak
    // away completely, not stay as a DC offset below the leak's rounding step.
    for (int32_t residue : {1000, -1000, 1, -1}) {
        SCOPED_TRACE(residue);
        SoundMachine m;
        Apu& p = m.apu();
        m.run(1000, 4);
        p.smpAccumL = p.smpAccumR = residue;
        m.run(1789773 / 2, 4);
        EXPECT_EQ(p.smpAccumL, 0);
        EXPECT_EQ(m.pairs.back().first, 0.0);
        EXPECT_EQ(m.pairs.back().second, 0.0);
    }
}

TEST(ApuTest, MasterVolumeIsClampedAndSilenceDecaysToZero) {
    SoundMachine m;
    Apu& p = m.apu();
    p.setMasterVolume(300);
    EXPECT_EQ(p.masterVolume, 256);
    p.setMasterVolume(-5);
    EXPECT_EQ(p.masterVolume, 0);
    EXPECT_EQ(p.stereoPosLSquare1 + p.stereoPosRSquare1 + p.stereoPosLDMC + p.stereoPosRDMC, 0);
    m.run(1789773 / 10, 4);
    EXPECT_EQ(p.prevSampleL, -24991); // every mixed value is 0 + 0 - dcValue
    EXPECT_LT(std::abs(m.pairs.back().first), 0.001);
}

TEST(ApuTest, SnapshotRecordRoundTripsAndADamagedOneChangesNothing) {
    SoundMachine m;
    Apu& p = m.apu();
    p.writeReg(0x4015, 0x1F);
    p.writeReg(0x4000, 0xBF);
    p.writeReg(0x4002, 0x40);
    p.writeReg(0x4003, 0x09);
    p.writeReg(0x4008, 0x81);
    p.writeReg(0x400B, 0x10);
    p.writeReg(0x400E, 0x83);
    p.writeReg(0x400F, 0x18);
    p.writeReg(0x4010, 0x8F);
    p.writeReg(0x4013, 0x02);
    m.run(50000, 4);
    p.derivedFrameCounter = 2; // not kept: a restore starts the four-step sequence at step 4
    auto record = p.ToBytes();
    ASSERT_TRUE(record);

    SoundMachine other;
    ASSERT_TRUE(other.apu().FromBytes(*record));
    EXPECT_EQ(other.apu().derivedFrameCounter, 4);
    other.apu().derivedFrameCounter = 2;
    EXPECT_EQ(other.apu().ToBytes(), record);

    // Cut short anywhere, the record is refused and the unit keeps its state.
    auto before = other.apu().ToBytes();
    for (size_t cut : {size_t{0}, size_t{3}, size_t{44}, record->size() / 2, record->size() - 1}) {
        std::vector<uint8_t> damaged(record->begin(), record->begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(other.apu().FromBytes(damaged)) << "cut at " << cut;
        EXPECT_EQ(other.apu().ToBytes(), before) << "cut at " << cut;
    }
}

} // namespace
} // namespace octopad
