// MMC5 subset: the last program page everywhere, recorded registers that load nothing, work RAM
// behind its protect registers.
#include "emulator/mappers/Mmc5.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include "MapperTestImage.h"

#include <gtest/gtest.h>

namespace octopad {
namespace {

using test::makeBankImage;
using test::makeMachine;
using test::prgPageAt;

TEST(Mmc5Test, LastPageInAllFourSlots) {
    auto nes = makeMachine(makeBankImage(5, 8, 1));
    for (int address : {0x8000, 0xA000, 0xC000, 0xE000})
        EXPECT_EQ(prgPageAt(*nes, address), 15);
    for (int value : {0, 1, 0x80})
        nes->mapper->write(0x8000, value);
    EXPECT_EQ(prgPageAt(*nes, 0x8000), 15);
}

TEST(Mmc5Test, RegistersAreRecordedAndLoadNothing) {
    auto nes = makeMachine(makeBankImage(5, 8, 1));
    auto& m = static_cast<Mmc5&>(*nes->mapper);
    const std::vector<int32_t> vramBefore = nes->ppu->vram;
    const auto tilesBefore = nes->ppu->ptTile;
    nes->mapper->write(0x5105, 0xE4);
    EXPECT_EQ(m.nametable_mode, 0xE4);
    EXPECT_EQ(m.nametable_type, (std::array<int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(nes->ppu->vram, vramBefore);
    EXPECT_EQ(nes->ppu->ptTile, tilesBefore);

    nes->mapper->write(0x512A, 7);
    EXPECT_EQ(m.chr_mode, 1);
    EXPECT_EQ(m.chr_page[1][2], 7);
    EXPECT_EQ(m.chr_page[1][6], 7);
    nes->mapper->write(0x5123, 9);
    EXPECT_EQ(m.chr_mode, 0);
    EXPECT_EQ(m.chr_page[0][3], 9);
    nes->mapper->write(0x5102, 0xFF);
    EXPECT_EQ(m.sram_we_a, 3);
    nes->mapper->write(0x5202, 0xFF);
    EXPECT_EQ(m.split_page, 0x3F);

    // Work RAM stays write-protected until $5102 = 2 and $5103 = 1: the write is dropped.
    nes->mapper->write(0x6000, 0x55);
    EXPECT_EQ(nes->cpu->mem[0x6000], 0);
    // Below $5000 the plain memory map still serves RAM and registers.
    nes->mapper->write(0x0123, 0x42);
    EXPECT_EQ(nes->cpu->mem[0x0123], 0x42);
}

TEST(Mmc5Test, ScanlineInterruptCountsThePictureLines) {
    // The PPU's lines from the vertical blank: line 21 is the picture's first. The board sees
    // each picture line's start at its third same name table fetch (dot 3) while rendering.
    auto nes = makeMachine(makeBankImage(5, 8, 1));
    auto& m = static_cast<Mmc5&>(*nes->mapper);
    Ppu& p = *nes->ppu;
    Cpu& c = *nes->cpu;
    const auto runTo = [&](int32_t line, int32_t dot) {
        while (p.scanline != line || p.curX != dot)
            p.advance(1, true);
    };
    nes->mapper->write(0x5203, 2);
    nes->mapper->write(0x5204, 0x80);
    nes->mapper->write(0x2001, 0x08);
    runTo(21, Ppu::LINE_DETECT_DOT);
    EXPECT_EQ(m.irq_status, 0) << "not before its dot";
    p.advance(1, true);
    EXPECT_EQ(m.irq_status, 0x40) << "the first line: in frame, counting from 0";
    runTo(23, Ppu::LINE_DETECT_DOT + 1);
    EXPECT_EQ(m.irq_status, 0xC0) << "line 2 matches $5203";
    EXPECT_NE(c.irqLines & Cpu::IRQ_SRC_MAPPER, 0u);
    EXPECT_EQ(nes->mapper->load(0x5204), 0xC0);
    EXPECT_EQ(nes->mapper->load(0x5204), 0x40) << "the read clears pending";
    EXPECT_EQ(c.irqLines & Cpu::IRQ_SRC_MAPPER, 0u);
    runTo(261, Ppu::READS_STOP_DOT + 1);
    EXPECT_EQ(m.irq_status, 0) << "the fetches stopped after the picture";
    // Rendering turned off within the picture: in-frame falls at once; no line is seen then.
    runTo(30, 0);
    EXPECT_EQ(nes->mapper->load(0x5204), 0xC0) << "the next frame counts again";
    nes->mapper->write(0x2001, 0x00);
    EXPECT_EQ(m.irq_status, 0);
    runTo(40, 0);
    EXPECT_EQ(m.irq_status, 0);
}

TEST(Mmc5Test, LineStartsToTheInterruptAreTheOnesThatRaiseIt) {
    // The picture unit stops the CPU only at the line start eventsToIrq names: the interrupt
    // must rise there and not before.
    struct Case {
        int compare, linesBefore; // lines seen before the count is asked (0: outside the frame)
    };
    for (const Case c : {Case{2, 0}, Case{2, 1}, Case{1, 1}, Case{100, 40}, Case{30, 31}, Case{0, 3}}) {
        auto nes = makeMachine(makeBankImage(5, 8, 1));
        auto& m = static_cast<Mmc5&>(*nes->mapper);
        nes->mapper->write(0x5203, c.compare);
        for (int i = 0; i < c.linesBefore; ++i)
            m.lineDetected();
        m.irq_status &= 0x40; // no interrupt pending: only the count matters
        EXPECT_EQ(m.eventsToIrq(), Mapper::NO_IRQ) << "interrupt off";
        nes->mapper->write(0x5204, 0x80);
        const int n = m.eventsToIrq();
        for (int i = 1; i < n; ++i) {
            m.lineDetected();
            ASSERT_EQ(m.irq_status & 0x80, 0) << "compare " << c.compare << ": early at line start " << i;
        }
        m.lineDetected();
        EXPECT_NE(m.irq_status & 0x80, 0) << "compare " << c.compare << " after " << c.linesBefore;
    }
}

TEST(Mmc5Test, RegistersRoundTripAndRangeChecks) {
    auto nes = makeMachine(makeBankImage(5, 8, 1));
    nes->mapper->write(0x5105, 0x1B);
    nes->mapper->write(0x5128, 0x33);
    nes->mapper->write(0x5206, 0x99);
    RecordWriter w;
    nes->mapper->writeRegisters(w);
    auto other = makeMachine(makeBankImage(5, 8, 1));
    RecordReader r(w.bytes());
    other->mapper->readRegisters(r);
    auto& b = static_cast<Mmc5&>(*other->mapper);
    EXPECT_EQ(b.nametable_type, (std::array<int32_t, 4>{3, 2, 1, 0}));
    EXPECT_EQ(b.chr_page[1][4], 0x33);
    EXPECT_EQ(b.mult_b, 0x99);

    std::vector<uint8_t> bad = w.bytes();
    bad[0] = 4; // prg_size holds two bits
    RecordReader rb(bad);
    EXPECT_THROW(other->mapper->readRegisters(rb), RecordError);
    EXPECT_EQ(b.prg_size, 0);
}

// Work RAM at $6000-$7FFF takes writes only with both protect registers unlocked.
TEST(Mmc5Test, WorkRamTakesWritesOnlyWhenUnlocked) {
    struct Case {
        int32_t weA, weB;
        bool stored;
    } cases[] = {{2, 1, true}, {0, 0, false}, {2, 0, false}, {0, 1, false}, {3, 1, false}, {2, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weA << "/" << c.weB);
        auto nes = makeMachine(makeBankImage(5, 8, 1));
        nes->mapper->write(0x5102, c.weA);
        nes->mapper->write(0x5103, c.weB);
        nes->mapper->write(0x6000, 0x55);
        nes->mapper->write(0x7FFF, 0xAA);
        EXPECT_EQ(nes->cpu->mem[0x6000], c.stored ? 0x55 : 0);
        EXPECT_EQ(nes->cpu->mem[0x7FFF], c.stored ? 0xAA : 0);
        EXPECT_EQ(nes->mapper->load(0x6000), c.stored ? 0x55 : 0) << "read back";
    }
}

} // namespace
} // namespace octopad
