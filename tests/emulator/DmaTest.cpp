// DMA at its cycles, as the bus sees it: sprite DMA's halt, alignment and 256 read/write pairs;
// the DMC's fetches (halt, dummy, alignment, read) repeating the CPU's read (a joypad read during
// one clocks the pad once more), and both sharing cycles.
#include "EmuFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace octopad {
namespace {

using test::Machine;

// The DMC looping a one-byte sample at $C000 at its fastest rate (a byte every 432 cycles).
const std::initializer_list<int> DMC_LOOP = {
    0xA9, 0x4F, 0x8D, 0x10, 0x40, // LDA #$4F, STA $4010: loop, rate 15
    0xA9, 0x00, 0x8D, 0x12, 0x40, // LDA #$00, STA $4012: $C000
    0x8D, 0x13, 0x40,             // STA $4013: one byte
    0xA9, 0x10, 0x8D, 0x15, 0x40, // LDA #$10, STA $4015: start
};

struct BusMachine : Machine {
    std::vector<Cpu::BusAccess> log;
    BusMachine() {
        loadSimple();
        cpu().emulate(); // the reset sequence
        cpu().busLog = &log;
    }
    // Places the program at $8000, the DMC start first when asked.
    void code(bool dmc, std::initializer_list<int> body) {
        code(dmc ? DMC_LOOP : std::initializer_list<int>{}, dmc ? 7 : 0, body);
    }
    // Places a set-up of `steps` instructions and then the body at $8000, and runs the set-up.
    void code(std::initializer_list<int> setUp, int steps, std::initializer_list<int> body) {
        std::vector<int> all(setUp);
        all.insert(all.end(), body.begin(), body.end());
        for (size_t i = 0; i < all.size(); ++i)
            cpu().mem[0x8000 + i] = static_cast<uint8_t>(all[i]);
        cpu().REG_PC = 0x7FFF;
        for (int i = 0; i < steps; ++i)
            cpu().emulate();
        log.clear();
    }
};

// A square wave at a high pitch: its level changes (sound unit events) every few dozen cycles.
const std::initializer_list<int> SQUARE_TONE = {
    0xA9, 0xBF, 0x8D, 0x00, 0x40, // LDA #$BF, STA $4000: duty 2, constant volume 15
    0xA9, 0x10, 0x8D, 0x02, 0x40, // LDA #$10, STA $4002: period 16
    0xA9, 0x08, 0x8D, 0x03, 0x40, // LDA #$08, STA $4003: length, period high 0
    0xA9, 0x01, 0x8D, 0x15, 0x40, // LDA #$01, STA $4015: square 1 on
};

TEST(DmaTest, SpriteDmaHaltsAlignsThenReadsAndWritesByTurns) {
    // STA $4014 (page 2) and NOP in a loop: the NOP's fetch is held for the halt, an alignment
    // cycle when the next cycle is a put (even), then 256 reads of $02xx on get (odd) cycles and
    // writes to $2004 on put cycles; 513 or 514 cycles.
    BusMachine m;
    for (int i = 0; i < 256; ++i)
        m.cpu().mem[0x0200 + i] = static_cast<uint8_t>(i ^ 0x5A);
    m.code(false,
           {0xA9, 0x02, 0x8D, 0x14, 0x40, 0xEA, 0xA5, 0x00, 0x4C, 0x00, 0x80}); // LDA, STA, NOP, LDA zp, JMP
    std::vector<int> lengths;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        m.cpu().emulate(); // LDA
        m.cpu().emulate(); // STA $4014
        m.log.clear();
        const int64_t halt = m.cpu().clock;
        const int32_t cycles = m.cpu().emulate(); // NOP, held
        const int32_t dma = cycles - 2;
        const bool aligns = (halt & 1) != 0; // the cycle after the halt is a put
        EXPECT_EQ(dma, aligns ? 514 : 513);
        lengths.push_back(dma);
        ASSERT_EQ(m.log.size(), static_cast<size_t>(cycles));
        size_t at = 0;
        for (int k = 0; k < (aligns ? 2 : 1); ++k, ++at)
            EXPECT_EQ(m.log[at], (Cpu::BusAccess{0x8005, false, 0xEA})) << "halt or alignment cycle";
        for (int i = 0; i < 256; ++i, at += 2) {
            ASSERT_EQ(m.log[at], (Cpu::BusAccess{0x0200 + i, false, i ^ 0x5A})) << i;
            ASSERT_EQ(m.log[at + 1], (Cpu::BusAccess{0x2004, true, i ^ 0x5A})) << i;
        }
        EXPECT_EQ(m.log[at], (Cpu::BusAccess{0x8005, false, 0xEA})) << "the held fetch";
        m.cpu().emulate(); // LDA zp: the rounds' odd length moves the parity
        m.cpu().emulate(); // JMP
    }
    EXPECT_NE(std::count(lengths.begin(), lengths.end(), 513), 0);
    EXPECT_NE(std::count(lengths.begin(), lengths.end(), 514), 0);
    EXPECT_EQ(m.nes->ppu->spriteMem[0x10], 0x10 ^ 0x5A);
}

TEST(DmaTest, SpriteDmaWithoutADmcFetchInsideTakesTheQuickPathToTheSameState) {
    // Without a bus log (and with no DMC fetch inside) sprite DMA copies in one go, catching
    // the units up at their events; with the log it runs cycle by cycle. Both leave the same
    // cycle count, data bus, sprite memory and sound unit, from RAM and from program memory,
    // silent, with the DMC playing, and with a square's level changes inside the DMA.
    for (int sound : {0, 1, 2}) {
        for (int page : {0x03, 0x85}) {
            SCOPED_TRACE("sound " + std::to_string(sound) + " page " + std::to_string(page));
            BusMachine logged, quick;
            const auto setUp = sound == 1   ? DMC_LOOP
                               : sound == 2 ? SQUARE_TONE
                                            : std::initializer_list<int>{};
            const int loop = 0x8000 + static_cast<int>(setUp.size());
            for (BusMachine* m : {&logged, &quick}) {
                for (int i = 0; i < 256; ++i)
                    m->cpu().mem[0x0300 + i] = static_cast<uint8_t>(i * 7);
                m->code(setUp, static_cast<int>(setUp.size()) * 2 / 5,
                        {0xA9, page, 0x8D, 0x14, 0x40, 0xEA, 0xE6, 0x00, 0x4C, loop & 0xFF, loop >> 8});
            }
            quick.cpu().busLog = nullptr;
            for (int i = 0; i < 400; ++i) {
                logged.cpu().emulate();
                quick.cpu().emulate();
                ASSERT_EQ(logged.cpu().clock, quick.cpu().clock) << "step " << i;
                ASSERT_EQ(logged.cpu().openBus, quick.cpu().openBus) << "step " << i;
            }
            EXPECT_EQ(logged.nes->ppu->spriteMem, quick.nes->ppu->spriteMem);
            EXPECT_EQ(logged.nes->ppu->oamAddress, quick.nes->ppu->oamAddress);
            logged.nes->catchUp();
            quick.nes->catchUp();
            EXPECT_EQ(logged.nes->apu->ToBytes(), quick.nes->apu->ToBytes());
        }
    }
}

TEST(DmaTest, DmcFetchDuringSpriteDmaTakesTwoCyclesMore) {
    // The DMC's halt and dummy cycles fall on sprite DMA's cycles, its read takes a get cycle
    // and sprite DMA realigns: two cycles more per fetch (a byte every 432 cycles: one or two
    // fall into the DMA), and still 256 reads and writes.
    BusMachine m;
    m.code(true, {0xA9, 0x02, 0x8D, 0x14, 0x40, 0xEA, 0x4C, 0x12, 0x80}); // LDA, STA, NOP, JMP
    int withFetch = 0;
    for (int round = 0; round < 40; ++round) {
        m.cpu().emulate(); // LDA
        m.cpu().emulate(); // STA $4014
        m.log.clear();
        const int64_t halt = m.cpu().clock;
        const int32_t dma = m.cpu().emulate() - 2;
        const int32_t plain = (halt & 1) != 0 ? 514 : 513;
        const auto fetch = std::find_if(m.log.begin(), m.log.end(),
                                        [](const Cpu::BusAccess& a) { return a.address == 0xC000; });
        const auto fetches = std::count_if(m.log.begin(), m.log.end(),
                                           [](const Cpu::BusAccess& a) { return a.address == 0xC000; });
        const auto oamWrites = std::count_if(m.log.begin(), m.log.end(), [](const Cpu::BusAccess& a) {
            return a.address == 0x2004 && a.write;
        });
        EXPECT_EQ(oamWrites, 256);
        if (fetch == m.log.end()) {
            EXPECT_EQ(dma, plain);
        } else if (fetch - m.log.begin() > 8 && fetch - m.log.begin() < 500) {
            ++withFetch;
            EXPECT_EQ(dma, plain + 2 * fetches) << "fetch at DMA cycle " << (fetch - m.log.begin());
            EXPECT_EQ(((halt + (fetch - m.log.begin())) & 1), 1) << "the DMC reads on a get cycle";
        }
        m.cpu().emulate(); // JMP
    }
    EXPECT_GT(withFetch, 10);
}

TEST(DmaTest, FetchDuringAJoypadReadClocksThePadOnceMore) {
    // A looping sample and a loop that strobes joypad 1 and reads $4016 eight times into
    // $0300-$0307. A fetch that falls on one of those reads repeats the read: the halted reads
    // of $4016 in a row clock the pad once, the read after the DMC's own clocks it again, so that
    // read returns the next button's bit and the rest of the eight move up by one.
    BusMachine m;
    m.code(true, {
                     0xA9, 0x01, 0x8D, 0x16, 0x40, // loop ($8012): LDA #1, STA $4016
                     0xA9, 0x00, 0x8D, 0x16, 0x40, // LDA #0, STA $4016
                     0xA2, 0x00,                   // LDX #0
                     0xAD, 0x16, 0x40,             // read ($801E): LDA $4016
                     0x9D, 0x00, 0x03,             // STA $0300,X
                     0xE8, 0x24, 0x00,             // INX, BIT $00 (19 cycles a read:
                     0xE0, 0x08, 0xD0, 0xF3,       // the fetches drift), CPX #8, BNE read
                     0x4C, 0x12, 0x80,             // JMP loop ($802B)
                 });
    // A, Select, Up and Left held: the bits read are 1 0 1 0 1 0 1 0, then 0s.
    for (int32_t b : {Joypad::BUTTON_A, Joypad::BUTTON_SELECT, Joypad::BUTTON_UP, Joypad::BUTTON_LEFT})
        m.nes->buttonDown(0, b);
    const std::vector<int> bits = {1, 0, 1, 0, 1, 0, 1, 0, 0};
    int clean = 0, doubled = 0;
    for (int step = 0; step < 20000 && doubled < 8; ++step) {
        m.cpu().emulate();
        if (m.cpu().REG_PC + 1 != 0x802B) continue; // the eight reads are done
        // The read of $4016 (by its value's position) during which the DMC fetched, if any.
        int hit = -1, reads = 0;
        for (size_t i = 0; i + 1 < m.log.size(); ++i) {
            if (m.log[i].address == 0x4016 && !m.log[i].write && m.log[i + 1].address == 0xC000) hit = reads;
            if (m.log[i].address == 0x801E && !m.log[i].write) ++reads; // each LDA's opcode fetch
        }
        std::vector<int> got, want;
        for (int k = 0; k < 8; ++k) {
            got.push_back(m.cpu().mem[0x0300 + k] & 1);
            want.push_back(bits[k + (hit >= 0 && k >= hit - 1 ? 1 : 0)]);
        }
        EXPECT_EQ(got, want) << "fetch during read " << hit;
        if (hit >= 0) {
            ++doubled;
            // The halted cycles read $4016 in a row, then the sample byte, then the CPU's read.
            const auto fetch = std::find_if(m.log.begin(), m.log.end(),
                                            [](const Cpu::BusAccess& a) { return a.address == 0xC000; });
            ASSERT_GE(fetch - m.log.begin(), 3);
            EXPECT_EQ((fetch - 1)->address, 0x4016);
            EXPECT_EQ((fetch - 2)->address, 0x4016);
            EXPECT_EQ((fetch + 1)->address, 0x4016);
        } else {
            ++clean;
        }
        m.log.clear();
    }
    EXPECT_GT(clean, 0);
    EXPECT_EQ(doubled, 8) << "fetches fell on $4016 reads";
}

TEST(DmaTest, FetchDuringAPictureDataReadReadsItAgainOnEachHaltedCycle) {
    // LDA $2007 in a loop while the DMC plays: every read of $2007 moves the picture unit's
    // address on, the halted cycles' reads too (a byte that the shifter asks for halts on a put
    // cycle: halt, dummy and alignment, three reads of $2007 before the DMC's read), so the
    // address counts every read the bus shows.
    BusMachine m;
    m.code(true, {0xAD, 0x07, 0x20, 0x4C, 0x12, 0x80}); // loop ($8012): LDA $2007, JMP loop
    const int32_t start = m.nes->ppu->vramAddress;
    std::vector<int> runs; // the reads of $2007 in a row before each fetch
    for (int i = 0; i < 4000; ++i)
        m.cpu().emulate();
    int reads = 0;
    for (size_t i = 0; i < m.log.size(); ++i) {
        if (m.log[i].address == 0x2007 && !m.log[i].write) ++reads;
        if (m.log[i].address != 0xC000) continue;
        int n = 0;
        for (size_t k = i; k > 0 && m.log[k - 1].address == 0x2007; --k)
            ++n;
        runs.push_back(n);
    }
    EXPECT_EQ(m.nes->ppu->vramAddress - start, reads);
    ASSERT_GT(runs.size(), 10u);
    EXPECT_GE(std::count(runs.begin(), runs.end(), 3), 3) << "halt, dummy and alignment on $2007";
    EXPECT_EQ(std::count_if(runs.begin(), runs.end(), [](int n) { return n > 3; }), 0);
}

} // namespace
} // namespace octopad
