// MMC1: the serial protocol, the four bank modes and the large-board program windows.
#include "emulator/mappers/Mmc1.h"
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

// Writes a 5-bit value bit by bit, lowest first, the last write at `address`.
void serialWrite(NES& nes, int address, int value) {
    for (int i = 0; i < 5; ++i)
        nes.mapper->write(i == 4 ? address : 0x8000, (value >> i) & 1);
}

TEST(Mmc1Test, PowerOnMapsFirstAndLastBank) {
    auto nes = makeMachine(makeBankImage(1, 8, 2));
    EXPECT_EQ(prgPageAt(*nes, 0x8000), 0);
    EXPECT_EQ(prgPageAt(*nes, 0xC000), 14);
    EXPECT_EQ(chrUnitAt(*nes, 0x0000), 0);
    EXPECT_EQ(chrUnitAt(*nes, 0x1000), 4);
}

TEST(Mmc1Test, ShiftRegisterCollectsFiveBitsAndResetsOnBit7) {
    auto nes = makeMachine(makeBankImage(1, 8, 2));
    // Bits 1,0,1,0,0 = 5, completed at $E000: 16 KiB bank 5 at $8000, $C000 keeps the last.
    serialWrite(*nes, 0xE000, 5);
    EXPECT_EQ(prgPageAt(*nes, 0x8000), 10);
    EXPECT_EQ(prgPageAt(*nes, 0xC000), 14);
    // Two bits, then a reset write: the next five bits form a fresh value.
    nes->mapper->write(0x8000, 1);
    nes->mapper->write(0x8000, 1);
    nes->mapper->write(0xA000, 0x80);
    auto& m = static_cast<Mmc1&>(*nes->mapper);
    EXPECT_EQ(m.regBufferCounter, 0);
    serialWrite(*nes, 0xE000, 2);
    EXPECT_EQ(prgPageAt(*nes, 0x8000), 4);
    // Only the address of the fifth write matters: four writes at $E000, the fifth at $8000
    // set the control register (32 KiB mode), not the program bank.
    for (int i = 0; i < 4; ++i)
        nes->mapper->write(0xE000, 0);
    nes->mapper->write(0x8000, 0);
    EXPECT_EQ(m.prgSwitchingSize, 0);
    EXPECT_EQ(m.lastPrgValue, 2);
}

TEST(Mmc1Test, AWriteOnTheCycleAfterAnotherIsIgnored) {
    // A read-modify-write instruction writes the old value, then the new one, on consecutive
    // cycles: only the first reaches the shift register (INC of a ROM byte with bit 7 set makes
    // one reset, not a reset and a shift).
    auto nes = makeMachine(makeBankImage(1, 8, 2));
    auto& m = static_cast<Mmc1&>(*nes->mapper);
    nes->cpu->clock = 100;
    nes->mapper->write(0x8000, 1);
    nes->cpu->clock = 101;
    nes->mapper->write(0x8000, 1);
    EXPECT_EQ(m.regBufferCounter, 1) << "the back-to-back write is ignored";
    nes->cpu->clock = 103;
    nes->mapper->write(0x8000, 1);
    EXPECT_EQ(m.regBufferCounter, 2) << "a cycle between: taken";
    nes->cpu->clock = 110;
    nes->mapper->write(0x8000, 0x80);
    nes->cpu->clock = 111;
    nes->mapper->write(0x8000, 0x01);
    EXPECT_EQ(m.regBufferCounter, 0) << "the reset stands, the shift after it is ignored";
}

TEST(Mmc1Test, ResetWriteAtAnyAddressRestoresTheFixedLastBankMode) {
    auto nes = makeMachine(makeBankImage(1, 8, 2));
    serialWrite(*nes, 0x8000, 0x00); // 32 KiB mode
    serialWrite(*nes, 0xE000, 2);    // banks 2 and 3
    EXPECT_EQ(prgPageAt(*nes, 0xC000), 6);
    nes->mapper->write(0xC000, 0x80);
    EXPECT_EQ(prgPageAt(*nes, 0x8000), 4);
    EXPECT_EQ(prgPageAt(*nes, 0xC000), 14);
}

struct PrgCase {
    const char* what;
    int prg16;   // image size in 16 KiB banks
    int control; // register 0
    int chr0;    // register 1 (bit 4 picks the window on large boards)
    int prg;     // register 3
    int at8000;  // expected 8 KiB page at $8000 (low byte)
    int atC000;  // expected 8 KiB page at $C000 (low byte)
};

// Test names (gtest's parameter text, which ctest puts in its names) say what the case is.
void PrintTo(const PrgCase& c, std::ostream* os) {
    *os << c.what;
}

class Mmc1PrgTest : public ::testing::TestWithParam<PrgCase> {};

TEST_P(Mmc1PrgTest, MapsTheBoardsBanks) {
    const PrgCase& c = GetParam();
    auto nes = makeMachine(makeBankImage(1, c.prg16, 1));
    serialWrite(*nes, 0x8000, c.control);
    serialWrite(*nes, 0xA000, c.chr0);
    serialWrite(*nes, 0xE000, c.prg);
    EXPECT_EQ(prgPageAt(*nes, 0x8000), c.at8000) << c.what;
    EXPECT_EQ(prgPageAt(*nes, 0xA000), (c.at8000 + 1) & 0xFF) << c.what;
    EXPECT_EQ(prgPageAt(*nes, 0xC000), c.atC000) << c.what;
    EXPECT_EQ(prgPageAt(*nes, 0xE000), (c.atC000 + 1) & 0xFF) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Mmc1PrgTest,
    ::testing::Values(PrgCase{"16K, switch $8000, last fixed at $C000", 8, 0x0C, 0, 5, 10, 14},
                      PrgCase{"16K, first fixed at $8000, switch $C000", 8, 0x08, 0, 5, 0, 10},
                      PrgCase{"32K: bank (value & $F) >> 1", 8, 0x00, 0, 5, 8, 10},
                      PrgCase{"32K, even value", 8, 0x04, 0, 4, 8, 10},
                      PrgCase{"32K, wraps by the bank count", 8, 0x00, 0, 0x0F, 12, 14},
                      PrgCase{"16K bank wraps by the bank count", 4, 0x0C, 0, 6, 4, 6},
                      PrgCase{"512K SUROM, upper 256K window", 32, 0x0C, 0x10, 2, 36, 62},
                      PrgCase{"512K SUROM, lower window", 32, 0x0C, 0x00, 2, 4, 30},
                      PrgCase{"512K SUROM, 32K mode in the upper window", 32, 0x00, 0x10, 3, 36, 38},
                      PrgCase{"1M board, 8K pattern mode, window from register 1", 64, 0x0C, 0x10, 2, 68,
                              94}));

struct ChrCase {
    const char* what;
    int chr8; // image size in 8 KiB pattern banks
    int control;
    int chr0, chr1;
    int at0000, at1000; // expected 1 KiB unit at pattern $0000 and $1000
};

// Test names (gtest's parameter text, which ctest puts in its names) say what the case is.
void PrintTo(const ChrCase& c, std::ostream* os) {
    *os << c.what;
}

class Mmc1ChrTest : public ::testing::TestWithParam<ChrCase> {};

TEST_P(Mmc1ChrTest, MapsThePatternBanks) {
    const ChrCase& c = GetParam();
    auto nes = makeMachine(makeBankImage(1, 2, c.chr8));
    serialWrite(*nes, 0x8000, c.control);
    serialWrite(*nes, 0xA000, c.chr0);
    serialWrite(*nes, 0xC000, c.chr1);
    EXPECT_EQ(chrUnitAt(*nes, 0x0000), c.at0000) << c.what;
    EXPECT_EQ(chrUnitAt(*nes, 0x1000), c.at1000) << c.what;
    EXPECT_TRUE(tilesMatch(*nes, 0x0000)) << c.what;
    EXPECT_TRUE(tilesMatch(*nes, 0x1FF0)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Mmc1ChrTest,
    ::testing::Values(ChrCase{"8K mode: register 1 picks a bank pair", 4, 0x0C, 3, 7, 8, 12},
                      ChrCase{"8K mode ignores bit 0 and register 2", 4, 0x0C, 5, 1, 16, 20},
                      ChrCase{"4K mode: two independent banks", 4, 0x1C, 3, 5, 12, 20},
                      ChrCase{"4K mode wraps 5-bit numbers by the bank count", 8, 0x1C, 0x13, 0x1F, 12, 60},
                      ChrCase{"8K mode wraps too", 8, 0x0C, 0x13, 0, 8, 12}));

TEST(Mmc1Test, PatternRamImageIgnoresPatternBankWrites) {
    auto nes = makeMachine(makeBankImage(1, 2, 0));
    nes->ppu->vram[0x0000] = 0x42;
    serialWrite(*nes, 0xA000, 3);
    EXPECT_EQ(nes->ppu->vram[0x0000], 0x42);
}

TEST(Mmc1Test, RegistersRoundTripAndRangeChecks) {
    auto nes = makeMachine(makeBankImage(1, 8, 2));
    serialWrite(*nes, 0x8000, 0x1A);
    serialWrite(*nes, 0xA000, 0x13);
    nes->mapper->write(0x8000, 1); // two bits pending in the shift register
    nes->mapper->write(0x8000, 0);
    RecordWriter w;
    nes->mapper->writeRegisters(w);

    auto other = makeMachine(makeBankImage(1, 8, 2));
    RecordReader r(w.bytes());
    other->mapper->readRegisters(r);
    auto& a = static_cast<Mmc1&>(*nes->mapper);
    auto& b = static_cast<Mmc1&>(*other->mapper);
    EXPECT_EQ(b.regBuffer, a.regBuffer);
    EXPECT_EQ(b.regBufferCounter, 2);
    EXPECT_EQ(b.vromSwitchingSize, 1);
    EXPECT_EQ(b.lastChrValue0, 0x13);

    std::vector<uint8_t> bad = w.bytes();
    bad[4] = 5; // shift count 5 is never reached
    RecordReader rb(bad);
    auto third = makeMachine(makeBankImage(1, 8, 2));
    EXPECT_THROW(third->mapper->readRegisters(rb), RecordError);
    EXPECT_EQ(static_cast<Mmc1&>(*third->mapper).regBufferCounter, 0);
}

} // namespace
} // namespace octopad
