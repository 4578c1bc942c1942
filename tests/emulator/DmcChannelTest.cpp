// Delta modulation channel: register decoding, the rate table, the one-byte sample buffer and its
// fetches (asked of the CPU's DMA; the harness serves them), the address wrap, loop and interrupt
// modes, and $4015 restarts.
#include "SoundTestMachine.h"

#include <gtest/gtest.h>

namespace octopad {
namespace {

using soundtest::SoundMachine;

bool dmcLine(SoundMachine& m) {
    return (m.cpu().irqLines & Cpu::IRQ_SRC_DMC) != 0;
}

TEST(DmcChannelTest, RegistersDecodeModeAddressAndLength) {
    SoundMachine m;
    Apu& p = m.apu();
    DmcChannel& d = p.dmc;
    const std::pair<int32_t, int32_t> modes[] = {
        {0x00, DmcChannel::MODE_NORMAL}, {0x3F, DmcChannel::MODE_NORMAL}, {0x40, DmcChannel::MODE_LOOP},
        {0x7F, DmcChannel::MODE_LOOP},   {0xC0, DmcChannel::MODE_LOOP},   {0xFF, DmcChannel::MODE_LOOP},
        {0x80, DmcChannel::MODE_IRQ},    {0xBF, DmcChannel::MODE_IRQ}};
    for (auto [value, mode] : modes) {
        p.writeReg(0x4010, value);
        EXPECT_EQ(d.playMode, mode) << std::hex << value;
        EXPECT_EQ(d.dmaFrequency, p.dmcFreqLookup[value & 0x0F]);
    }
    for (auto [value, address] :
         {std::pair{0x00, 0xC000}, std::pair{0x01, 0xC040}, std::pair{0xFF, 0xFFC0}}) {
        p.writeReg(0x4012, value);
        EXPECT_EQ(d.playStartAddress, address);
        EXPECT_EQ(d.playAddress, 0) << "the reader's address moves only when a sample starts";
    }
    for (auto [value, length] : {std::pair{0x00, 1}, std::pair{0x01, 17}, std::pair{0xFF, 4081}}) {
        p.writeReg(0x4013, value);
        EXPECT_EQ(d.playLength, length);
        EXPECT_EQ(d.playLengthCounter, 0);
    }
    p.writeReg(0x4015, 0x10);
    EXPECT_EQ(d.playAddress, 0xFFC0);
    EXPECT_EQ(d.playLengthCounter, 4081);
    p.writeReg(0x4012, 0x00);
    p.writeReg(0x4013, 0x00); // a sample playing keeps its address and length (apu_test 7)
    EXPECT_EQ(d.playAddress, 0xFFC0);
    EXPECT_EQ(d.playLengthCounter, 4081);
    p.writeReg(0x4011, 0xFF); // level set at once, even while disabled
    EXPECT_EQ(d.sample, 0x7F);
    EXPECT_EQ(d.deltaCounter, 0x3F);
    EXPECT_EQ(d.dacLsb, 1);
}

TEST(DmcChannelTest, EachRateFetchesAByteEveryEightBitTimes) {
    const int32_t rates[16] = {3424, 3040, 2720, 2560, 2288, 2032, 1808, 1712,
                               1520, 1280, 1136, 1024, 848,  672,  576,  432};
    for (int32_t index = 0; index < 16; ++index) {
        SCOPED_TRACE(index);
        SoundMachine m;
        Apu& p = m.apu();
        p.writeReg(0x4010, 0x40 | index); // loop, so bytes keep coming
        p.writeReg(0x4012, 0x01);         // $C040
        p.writeReg(0x4013, 0x00);
        p.writeReg(0x4015, 0x10);
        EXPECT_TRUE(m.cpu().dmcDmaPending) << "an empty buffer asks at once";
        EXPECT_EQ(m.cpu().dmcDmaAddress, 0xC040);
        m.run(rates[index] / 8 * 8, 1); // the shifter takes the byte and asks for the next
        const int32_t fetched = m.dmcFetches;
        EXPECT_GE(fetched, 2);
        const int32_t bytes = 20;
        m.run(static_cast<int64_t>(bytes) * rates[index], 1); // 8 bits of rate / 8 cycles each
        EXPECT_EQ(m.dmcFetches - fetched, bytes);
    }
}

TEST(DmcChannelTest, LevelSumCountsEachCycleAtItsLevelHoweverTheCyclesAreSplit) {
    // The channel sums its own level, so the bits inside a byte need no event: one call over many
    // bits (up to the bit that ends the byte, where the next byte is asked for) must sum, fetch and
    // end exactly as cycle-by-cycle calls do (the bit's cycle already has the new level). Rate 15
    // (54 cycles a bit), looping over $C040.. (bytes of mixed bits).
    SoundMachine whole, single;
    for (SoundMachine* m : {&whole, &single}) {
        DmcChannel& d = m->apu().dmc;
        d.writeReg(0x4010, 0x4F);
        d.writeReg(0x4011, 0x40);
        d.writeReg(0x4012, 0x01);
        d.writeReg(0x4013, 0x01);
        d.setEnabled(true);
        d.writeReg(0x4015, 0x10);
    }
    int32_t sumWhole = 0, sumSingle = 0, levelSum = 0;
    const auto serve = [](SoundMachine& m) {
        if (!m.cpu().dmcDmaPending) return;
        m.cpu().dmcDmaPending = false;
        ++m.dmcFetches;
        m.apu().dmc.fetchDone(m.cpu().load(m.cpu().dmcDmaAddress));
    };
    serve(whole);
    serve(single);
    for (const int32_t n : {1, 53, 54, 55, 200, 431, 432, 433, 1000, 3000}) {
        for (int32_t left = n; left > 0;) {
            const int32_t k = std::min(left, whole.apu().dmc.cyclesToByteEnd());
            whole.apu().dmc.clockTimer(k, sumWhole);
            serve(whole);
            left -= k;
        }
        for (int32_t c = 0; c < n; ++c) {
            single.apu().dmc.clockTimer(1, sumSingle);
            serve(single);
            levelSum += single.apu().dmc.sample; // the level each cycle ends with
        }
        ASSERT_EQ(sumWhole, sumSingle) << "after a call of " << n;
        EXPECT_EQ(whole.apu().dmc.shiftCounter, single.apu().dmc.shiftCounter);
        EXPECT_EQ(whole.apu().dmc.playAddress, single.apu().dmc.playAddress);
        EXPECT_EQ(whole.apu().dmc.sample, single.apu().dmc.sample);
    }
    EXPECT_EQ(sumSingle, levelSum);
    EXPECT_EQ(whole.dmcFetches, single.dmcFetches);
    EXPECT_GT(whole.dmcFetches, 10) << "bytes were fetched";
    // The next event is the bit that ends the byte: cycle by cycle, it comes exactly then.
    DmcChannel& d = single.apu().dmc;
    const int32_t toEnd = d.cyclesToByteEnd();
    int32_t unused = 0;
    for (int32_t c = 1; c < toEnd; ++c)
        d.clockTimer(1, unused);
    EXPECT_FALSE(single.cpu().dmcDmaPending) << "asked before the byte's last bit";
    d.clockTimer(1, unused);
    EXPECT_TRUE(single.cpu().dmcDmaPending) << "the byte's last bit asks for the next";
}

TEST(DmcChannelTest, FetchReadsTheMappedProgramAndWrapsFromFFFFTo8000) {
    SoundMachine m;
    DmcChannel& d = m.apu().dmc;
    d.playAddress = 0xFFFE;
    d.playLengthCounter = 3;
    std::vector<int32_t> addresses, bytes;
    for (int i = 0; i < 3; ++i) {
        d.requestFetch(0);
        ASSERT_TRUE(m.cpu().dmcDmaPending);
        addresses.push_back(m.cpu().dmcDmaAddress);
        d.requestFetch(0); // one request at a time
        m.serveDmcFetch();
        EXPECT_TRUE(d.sampleBufferFull);
        d.requestFetch(0);
        EXPECT_FALSE(m.cpu().dmcDmaPending) << "a full buffer asks for nothing";
        bytes.push_back(d.sampleBuffer);
        d.sampleBufferFull = false; // as the shifter takes it
    }
    EXPECT_EQ(addresses, (std::vector<int32_t>{0xFFFE, 0xFFFF, 0x8000}));
    // The image holds a & 0xFF at a, except the JMP opcode ($4C) at the start of the bank.
    EXPECT_EQ(bytes, (std::vector<int32_t>{0xFE, 0xFF, 0x4C}));
    EXPECT_EQ(d.playAddress, 0x8001);
    EXPECT_EQ(d.playLengthCounter, 0);
    d.requestFetch(0);
    EXPECT_FALSE(m.cpu().dmcDmaPending) << "no bytes left";
}

TEST(DmcChannelTest, BufferPlaysOutAfterTheReaderStopsAndSilenceFollows) {
    // A one-byte sample: the buffer fills at the start, the shifter takes it at its next byte
    // end and plays its 8 bits; then the output unit is silent (the level holds). Stopping the
    // reader ($4015 bit 4 clear) while a byte waits in the buffer still plays that byte.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "played out");
        SoundMachine m;
        Apu& p = m.apu();
        DmcChannel& d = p.dmc;
        p.writeReg(0x4010, 0x0F);
        p.writeReg(0x4011, 0x40);
        p.writeReg(0x4012, 0x03); // $C0C0: the byte $C0, two rising bits last
        p.writeReg(0x4013, 0x00);
        p.writeReg(0x4015, 0x10);
        m.serveDmcFetch();
        EXPECT_TRUE(d.sampleBufferFull);
        EXPECT_EQ(p.readReg(0x4015) & 0x10, 0) << "the last byte is fetched: none remain";
        if (stop) p.writeReg(0x4015, 0x00);
        m.run(432 + 8 * 432, 1);
        EXPECT_FALSE(d.sampleBufferFull);
        EXPECT_EQ(d.deltaCounter, 0x20 - 6 + 2) << "six falling bits, two rising";
        m.run(8 * 432, 1);
        EXPECT_FALSE(d.hasSample) << "silent";
        EXPECT_EQ(d.deltaCounter, 0x20 - 6 + 2);
        EXPECT_EQ(m.dmcFetches, 1);
    }
}

TEST(DmcChannelTest, LevelMovesByTwoPerBitAndSaturates) {
    // {$4011 value, byte} -> the level after its eight bits: up to 63 and down to 0, no further.
    for (auto [start, byte, end] :
         {std::tuple{0x7A, 0xFF, 63}, std::tuple{0x70, 0xFF, 63}, std::tuple{0x20, 0xFF, 24},
          std::tuple{0x04, 0x00, 0}, std::tuple{0x41, 0x0F, 32}}) {
        SoundMachine m;
        Apu& p = m.apu();
        DmcChannel& d = p.dmc;
        p.writeReg(0x4015, 0x10);
        p.writeReg(0x4011, start);
        d.data = byte;
        d.hasSample = true;
        d.dmaCounter = 9; // eight bits before the next fetch
        for (int i = 0; i < 8; ++i)
            d.clockDmc();
        EXPECT_EQ(d.deltaCounter, end) << std::hex << start << " " << byte;
        EXPECT_EQ(d.sample, end * 2 + (start & 1));
    }
}

TEST(DmcChannelTest, InterruptModeRaisesAtTheLastFetchUntilAcknowledged) {
    SoundMachine m;
    Apu& p = m.apu();
    DmcChannel& d = p.dmc;
    p.writeReg(0x4010, 0x8F); // interrupt mode, fastest rate
    p.writeReg(0x4013, 0x01); // 17 bytes
    p.writeReg(0x4015, 0x10);
    // The first byte comes at once, the second when the shifter takes the first (its bit counter
    // starts out empty: the first bit time), then one every 432 cycles.
    m.run(15 * 432 + 1, 1);
    EXPECT_EQ(d.playLengthCounter, 1);
    EXPECT_FALSE(d.irqGenerated) << "16 bytes fetched, one to go";
    m.run(432, 1);
    EXPECT_TRUE(d.irqGenerated);
    EXPECT_TRUE(dmcLine(m));
    EXPECT_EQ(p.readReg(0x4015) & 0x90, 0x80) << "bit 7 up, no bytes left";
    EXPECT_TRUE(d.irqGenerated) << "a status read leaves the DMC's flag alone";
    EXPECT_TRUE(dmcLine(m));

    p.writeReg(0x4010, 0x0F); // bit 7 clear acknowledges
    EXPECT_FALSE(d.irqGenerated);
    EXPECT_FALSE(dmcLine(m));

    p.writeReg(0x4010, 0x8F);
    p.writeReg(0x4015, 0x10);
    m.run(20 * 432, 1);
    ASSERT_TRUE(d.irqGenerated);
    p.writeReg(0x4015, 0x10); // so does any $4015 write
    EXPECT_FALSE(d.irqGenerated);
    EXPECT_FALSE(dmcLine(m));
}

TEST(DmcChannelTest, LoopModeStartsOverAndNormalModeFallsIdle) {
    for (bool loop : {true, false}) {
        SoundMachine m;
        Apu& p = m.apu();
        DmcChannel& d = p.dmc;
        p.writeReg(0x4010, (loop ? 0x40 : 0x00) | 0x0F);
        p.writeReg(0x4012, 0x02); // $C080
        p.writeReg(0x4013, 0x00); // one byte
        p.writeReg(0x4015, 0x10);
        m.run(10 * 432, 1);
        EXPECT_EQ(d.getLengthStatus(), loop ? 1 : 0);
        EXPECT_FALSE(d.irqGenerated);
        if (loop) {
            EXPECT_EQ(d.playAddress, 0xC080) << "restarted after each fetch";
            EXPECT_TRUE(d.hasSample);
        } else {
            EXPECT_FALSE(d.hasSample) << "idle after its byte";
        }
    }
}

TEST(DmcChannelTest, Write4015RestartsOnlyAnIdleSample) {
    SoundMachine m;
    Apu& p = m.apu();
    DmcChannel& d = p.dmc;
    p.writeReg(0x4010, 0x0F);
    p.writeReg(0x4012, 0x00);
    p.writeReg(0x4013, 0xFF); // 4081 bytes
    p.writeReg(0x4015, 0x10);
    m.run(10 * 432, 1);
    const int32_t address = d.playAddress, left = d.playLengthCounter;
    ASSERT_GT(address, 0xC000);
    p.writeReg(0x4015, 0x10); // a sound engine's every-frame write
    EXPECT_EQ(d.playAddress, address) << "a playing sample goes on";
    EXPECT_EQ(d.playLengthCounter, left);

    p.writeReg(0x4015, 0x00); // stop: no bytes left
    EXPECT_EQ(d.playLengthCounter, 0);
    EXPECT_EQ(p.readReg(0x4015) & 0x10, 0);
    p.writeReg(0x4015, 0x10); // idle: starts from the beginning
    EXPECT_EQ(d.playAddress, 0xC000);
    EXPECT_EQ(d.playLengthCounter, 4081);
    EXPECT_EQ(p.readReg(0x4015) & 0x10, 0x10);
}

} // namespace
} // namespace octopad
