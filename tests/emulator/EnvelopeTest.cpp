// The volume envelope shared by the pulse and noise channels: decay timing, constant volume,
// restart, and both channels playing what their envelope gives.
#include "emulator/apu/Envelope.h"

#include "SoundTestMachine.h"

#include <gtest/gtest.h>

#include <vector>

namespace octopad {
namespace {

std::vector<int32_t> volumes(Envelope& e, int clocks) {
    std::vector<int32_t> v;
    for (int i = 0; i < clocks; ++i) {
        e.clock();
        v.push_back(e.volume);
    }
    return v;
}

TEST(EnvelopeTest, DecayStepsEveryPeriodPlusOneClocks) {
    Envelope e;
    e.write(0x02); // decay, period 2: one step every third clock
    e.restart();
    EXPECT_EQ(volumes(e, 7), (std::vector<int32_t>{15, 15, 15, 14, 14, 14, 13}));
    e.restart(); // a restart goes back to 15 on the next clock, whatever the divider holds
    EXPECT_EQ(volumes(e, 2), (std::vector<int32_t>{15, 15}));
}

TEST(EnvelopeTest, ConstantVolumeIgnoresTheDecayButKeepsIt) {
    Envelope e;
    e.write(0x00);
    e.restart();
    (void)volumes(e, 3); // decay level 13
    e.write(0x17);       // constant volume 7
    EXPECT_EQ(e.volume, 7);
    EXPECT_EQ(volumes(e, 2), (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(e.decayLevel, 12) << "the decay runs on underneath, its period now 7";
    e.write(0x00);
    EXPECT_EQ(e.volume, 12) << "switching back plays the decay level at once";
}

TEST(EnvelopeTest, PulseAndNoiseChannelsPlayTheirEnvelope) {
    soundtest::SoundMachine m;
    Apu& p = m.apu();
    p.writeReg(0x4015, 0x0F);
    p.writeReg(0x4000, 0x01); // pulse 1: decay, period 1
    p.writeReg(0x400C, 0x01); // noise: the same
    p.writeReg(0x4003, 0x08);
    p.writeReg(0x400F, 0x08);
    Envelope alone;
    alone.write(0x01);
    alone.restart();
    for (int i = 0; i < 40; ++i) {
        p.square1.clockEnvDecay();
        p.noise.clockEnvDecay();
        alone.clock();
        ASSERT_EQ(p.square1.envelope.volume, alone.volume) << i;
        ASSERT_EQ(p.noise.envelope.volume, alone.volume) << i;
    }
}

} // namespace
} // namespace octopad
