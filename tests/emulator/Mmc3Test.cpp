// MMC3: bank registers and modes, register decoding (address & $E001), the scanline counter.
#include "emulator/mappers/Mmc3.h"
#include "emulator/ppu/Ppu.h"
#include "emulator/snapshot/RecordCodec.h"

#include "MapperTestImage.h"

#include <gtest/gtest.h>

#include <ostream>

namespace octopad {
namespace {

using test::chrUnitAt;
using test::makeBankImage;
using test::makeMachine;
using test::prgPageAt;
using test::tilesMatch;

TEST(Mmc3Test, PowerOnPages) {
    auto nes = makeMachine(makeBankImage(4, 8, 8)); // 16 program pages
    EXPECT_EQ(prgPageAt(*nes, 0x8000), 0);
    EXPECT_EQ(prgPageAt(*nes, 0xA000), 1);
    EXPECT_EQ(prgPageAt(*nes, 0xC000), 14);
    EXPECT_EQ(prgPageAt(*nes, 0xE000), 15);
}

struct Write {
    int address, value;
};

struct BankCase {
    const char* what;
    std::vector<Write> writes;
    std::vector<std::pair<int, int>> prg; // CPU address -> expected 8 KiB page
    std::vector<std::pair<int, int>> chr; // PPU address -> expected 1 KiB unit
};

// Test names (gtest's parameter text, which ctest puts in its names) say what the case is.
void PrintTo(const BankCase& c, std::ostream* os) {
    *os << c.what;
}

class Mmc3BankTest : public ::testing::TestWithParam<BankCase> {};

TEST_P(Mmc3BankTest, MapsPages) {
    const BankCase& c = GetParam();
    auto nes = makeMachine(makeBankImage(4, 8, 8)); // 16 program pages, 64 pattern units
    for (const Write& w : c.writes)
        nes->mapper->write(w.address, w.value);
    for (auto [address, page] : c.prg)
        EXPECT_EQ(prgPageAt(*nes, address), page) << c.what << " at $" << std::hex << address;
    for (auto [address, unit] : c.chr) {
        EXPECT_EQ(chrUnitAt(*nes, address), unit) << c.what << " at $" << std::hex << address;
        EXPECT_TRUE(tilesMatch(*nes, address)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registers, Mmc3BankTest,
    ::testing::Values(
        BankCase{"R6 at $8000", {{0x8000, 6}, {0x8001, 5}}, {{0x8000, 5}, {0xC000, 14}, {0xE000, 15}}, {}},
        BankCase{"bank mode 1: R6 at $C000, second-to-last at $8000",
                 {{0x8000, 0x46}, {0x8001, 5}},
                 {{0x8000, 14}, {0xC000, 5}, {0xE000, 15}},
                 {}},
        BankCase{"a bank mode change applies at once",
                 {{0x8000, 6}, {0x8001, 5}, {0x8000, 0x40}},
                 {{0x8000, 14}, {0xC000, 5}},
                 {}},
        BankCase{"R7 at $A000", {{0x8000, 7}, {0x8001, 9}}, {{0xA000, 9}, {0x8000, 0}}, {}},
        BankCase{"program pages wrap by the page count", {{0x8000, 6}, {0x8001, 0x13}}, {{0x8000, 3}}, {}},
        BankCase{"registers repeat through their ranges ($9FFE/$9FFF)",
                 {{0x9FFE, 6}, {0x9FFF, 4}},
                 {{0x8000, 4}},
                 {}},
        BankCase{"$8002 is $8000, $A001 is not a bank register",
                 {{0x8002, 7}, {0xA001, 3}, {0x8003, 2}},
                 {{0xA000, 2}},
                 {}},
        BankCase{"2 KiB pages ignore bit 0",
                 {{0x8000, 0}, {0x8001, 0x11}, {0x8000, 1}, {0x8001, 0x21}},
                 {},
                 {{0x0000, 0x10}, {0x0400, 0x11}, {0x0800, 0x20}, {0x0C00, 0x21}}},
        BankCase{"pattern inversion moves the 2 KiB pages to $1000",
                 {{0x8000, 0x80}, {0x8001, 0x10}, {0x8000, 0x82}, {0x8001, 7}},
                 {},
                 {{0x1000, 0x10}, {0x1400, 0x11}, {0x0000, 7}}},
        BankCase{"1 KiB pages R2-R5",
                 {{0x8000, 2},
                  {0x8001, 3},
                  {0x8000, 3},
                  {0x8001, 4},
                  {0x8000, 4},
                  {0x8001, 5},
                  {0x8000, 5},
                  {0x8001, 0x46}},
                 {},
                 {{0x1000, 3}, {0x1400, 4}, {0x1800, 5}, {0x1C00, 6}}},
        BankCase{"toggling inversion swaps the halves at once",
                 {{0x8000, 2}, {0x8001, 9}, {0x8000, 0x80}},
                 {},
                 {{0x0000, 9}, {0x1000, 0}, {0x1400, 1}}}));

TEST(Mmc3Test, A000SetsMirroringExceptOnAFourScreenBoard) {
    // $A000 (and its repeats) picks vertical (bit 0 clear) or horizontal mirroring.
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    nes->mapper->write(0xA000, 1);
    EXPECT_EQ(nes->ppu->currentMirroring, Cartridge::HORIZONTAL_MIRRORING);
    nes->mapper->write(0xBFFE, 0);
    EXPECT_EQ(nes->ppu->currentMirroring, Cartridge::VERTICAL_MIRRORING);
    // A four-screen image (header byte 6 bit 3) wires its own name tables: the register is ignored.
    auto four = makeMachine(makeBankImage(4, 8, 8, 0x08));
    ASSERT_EQ(four->ppu->currentMirroring, Cartridge::FOURSCREEN_MIRRORING);
    four->mapper->write(0xA000, 1);
    four->mapper->write(0xA000, 0);
    EXPECT_EQ(four->ppu->currentMirroring, Cartridge::FOURSCREEN_MIRRORING);
}

// One scanline clock after another; returns the clocks at which the mapper's IRQ line rose.
std::vector<int> irqClocks(NES& nes, int clocks, bool acknowledge) {
    std::vector<int> at;
    for (int i = 1; i <= clocks; ++i) {
        nes.mapper->clockIrqCounter();
        if ((nes.cpu->irqLines & Cpu::IRQ_SRC_MAPPER) != 0) {
            at.push_back(i);
            if (acknowledge) {
                nes.mapper->write(0xE000, 0);
                nes.mapper->write(0xE001, 0);
            }
        }
    }
    return at;
}

TEST(Mmc3Test, CounterReloadsFromTheLatchAndFiresAtZero) {
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    nes->cpu->irqRequested = false; // the power-on reset request
    nes->mapper->write(0xC000, 3);  // reload value, not the counter
    nes->mapper->write(0xC001, 0);  // reload at the next clock
    nes->mapper->write(0xE001, 0);
    // Clock 1 reloads 3, clocks 2-4 count 2, 1, 0: the interrupt at clock 4, then every 4.
    EXPECT_EQ(irqClocks(*nes, 12, true), (std::vector<int>{4, 8, 12}));
}

TEST(Mmc3Test, ClocksToTheInterruptAreTheOnesThatRaiseIt) {
    // The picture unit runs the clocks before the interrupt in one go and stops the CPU only at
    // the one eventsToIrq names: it must be the clock at which the line rises.
    struct Case {
        int latch, clocksBefore;
        bool reload;
    };
    for (const Case c : {Case{3, 0, true}, Case{3, 1, false}, Case{3, 3, false}, Case{0, 0, true},
                         Case{200, 5, false}, Case{7, 2, true}}) {
        auto nes = makeMachine(makeBankImage(4, 8, 8));
        nes->mapper->write(0xC000, c.latch);
        nes->mapper->write(0xC001, 0);
        for (int i = 0; i < c.clocksBefore; ++i)
            nes->mapper->clockIrqCounter();
        if (c.reload) nes->mapper->write(0xC001, 0);
        EXPECT_EQ(nes->mapper->eventsToIrq(), Mapper::NO_IRQ) << "interrupt off";
        nes->mapper->write(0xE001, 0);
        const int n = nes->mapper->eventsToIrq();
        ASSERT_LT(n, 300) << "latch " << c.latch;
        EXPECT_EQ(irqClocks(*nes, n, false), std::vector<int>{n})
            << "latch " << c.latch << " after " << c.clocksBefore << " clocks";
    }
}

TEST(Mmc3Test, LatchZeroFiresOnEveryClock) {
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    nes->mapper->write(0xC000, 0);
    nes->mapper->write(0xC001, 0);
    nes->mapper->write(0xE001, 0);
    EXPECT_EQ(irqClocks(*nes, 3, true), (std::vector<int>{1, 2, 3}));
}

TEST(Mmc3Test, C000WriteDoesNotTouchTheRunningCounter) {
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    auto& m = static_cast<Mmc3&>(*nes->mapper);
    nes->mapper->write(0xC000, 5);
    nes->mapper->write(0xC001, 0);
    nes->mapper->clockIrqCounter(); // reload: 5
    nes->mapper->write(0xC000, 1);
    EXPECT_EQ(m.irqCounter, 5);
    nes->mapper->clockIrqCounter();
    EXPECT_EQ(m.irqCounter, 4);
}

TEST(Mmc3Test, E000DisablesAndAcknowledges) {
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    nes->cpu->irqRequested = false;
    nes->mapper->write(0xC000, 0);
    nes->mapper->write(0xC001, 0);
    nes->mapper->write(0xE001, 0);
    nes->mapper->clockIrqCounter();
    ASSERT_TRUE(nes->cpu->irqRequested);
    nes->mapper->write(0xE000, 0);
    EXPECT_EQ(nes->cpu->irqLines & Cpu::IRQ_SRC_MAPPER, 0u);
    EXPECT_FALSE(nes->cpu->irqRequested); // withdrawn while still unserviced
    // Disabled: the counter keeps counting but raises nothing.
    EXPECT_TRUE(irqClocks(*nes, 4, false).empty());
}

TEST(Mmc3Test, CounterIsClockedByFilteredRisesOfA12) {
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    auto& m = static_cast<Mmc3&>(*nes->mapper);
    Ppu& p = *nes->ppu;
    const auto address = [&](int32_t a) {
        nes->mapper->write(0x2006, a >> 8);
        nes->mapper->write(0x2006, a & 0xFF);
    };
    nes->mapper->write(0xC000, 5);
    nes->mapper->write(0xC001, 0);
    // Rendering off: A12 follows the address that $2006 and $2007 leave on the bus.
    address(0x0000);
    p.advance(30, false);
    address(0x1000);
    EXPECT_EQ(m.irqCounter, 5) << "a rise after a long low: the reload";
    address(0x1FF0);
    EXPECT_EQ(m.irqCounter, 5) << "A12 stays high: no rise";
    address(0x0000);
    address(0x1000);
    EXPECT_EQ(m.irqCounter, 5) << "a rise right after the fall is filtered";
    address(0x0000);
    p.advance(Mmc3::A12_FILTER_DOTS, false);
    address(0x1000);
    EXPECT_EQ(m.irqCounter, 4) << "low for the filter's time: counted";
    address(0x0FFF);
    p.advance(30, false);
    nes->mapper->load(0x2007);
    EXPECT_EQ(m.irqCounter, 3) << "a $2007 read steps the address across bit 12";
    // Rendering with the background at $0000 and sprites at $1000: one rise a line on the 240
    // picture lines and the pre-render line, and none in between.
    address(0x0000);
    nes->mapper->write(0xC000, 250);
    nes->mapper->write(0xC001, 0);
    nes->mapper->write(0x2000, 0x08);
    nes->mapper->write(0x2001, 0x18);
    p.advance(262 * Ppu::DOTS_PER_LINE, false);
    EXPECT_EQ(m.irqCounter, 250 - 240) << "241 clocks: the reload, then 240 steps down";
    // Both tables at $0000: A12 never rises.
    nes->mapper->write(0x2000, 0x00);
    p.advance(262 * Ppu::DOTS_PER_LINE, false);
    EXPECT_EQ(m.irqCounter, 10);
}

TEST(Mmc3Test, RegistersRoundTripAndRangeChecks) {
    auto nes = makeMachine(makeBankImage(4, 8, 8));
    for (Write w : std::vector<Write>{{0x8000, 0xC6}, {0x8001, 9}, {0xC000, 17}, {0xC001, 0}, {0xE001, 0}})
        nes->mapper->write(w.address, w.value);
    nes->mapper->clockIrqCounter();
    RecordWriter w;
    nes->mapper->writeRegisters(w);
    auto other = makeMachine(makeBankImage(4, 8, 8));
    RecordReader r(w.bytes());
    other->mapper->readRegisters(r);
    auto& b = static_cast<Mmc3&>(*other->mapper);
    EXPECT_EQ(b.command, 6);
    EXPECT_EQ(b.prgAddressSelect, 1);
    EXPECT_EQ(b.chrAddressSelect, 1);
    EXPECT_EQ(b.irqCounter, 17);
    EXPECT_EQ(b.irqLatchValue, 17);
    EXPECT_EQ(b.irqEnable, 1);
    EXPECT_EQ(b.bankRegs[6], 9);

    std::vector<uint8_t> bad = w.bytes();
    bad[0] = 8; // command 8 does not exist
    RecordReader rb(bad);
    auto third = makeMachine(makeBankImage(4, 8, 8));
    EXPECT_THROW(third->mapper->readRegisters(rb), RecordError);
    EXPECT_EQ(static_cast<Mmc3&>(*third->mapper).command, 0);
}

} // namespace
} // namespace octopad
