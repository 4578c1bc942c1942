// The discrete boards (2, 3, 7, 11, 34, 66) and what every board shares: the one mapper table
// and the refusal of images without a program bank.
#include "emulator/mappers/Cnrom.h"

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

// Expected values follow from the bank numbers: 16 KiB bank n starts at page 2n, 32 KiB bank n at
// page 4n, and 8 KiB pattern bank n at unit 8n, with its upper half at 8n + 4. Cases without
// pattern ROM set both pattern fields to -1.
struct LatchCase {
    const char* what;
    int mapper, prg16, chr8;
    int value;          // written to $8000-$FFFF
    int address;        // where it is written
    int at8000, atC000; // expected 8 KiB pages
    int at0000, at1000; // expected 1 KiB pattern units (-1: not checked)
};

// Test names (gtest's parameter text, which ctest puts in its names) say what the case is.
void PrintTo(const LatchCase& c, std::ostream* os) {
    *os << c.what;
}

class LatchTest : public ::testing::TestWithParam<LatchCase> {};

TEST_P(LatchTest, MapsBanks) {
    const LatchCase& c = GetParam();
    auto nes = makeMachine(makeBankImage(c.mapper, c.prg16, c.chr8));
    nes->mapper->write(c.address, c.value);
    EXPECT_EQ(prgPageAt(*nes, 0x8000), c.at8000) << c.what;
    EXPECT_EQ(prgPageAt(*nes, 0xC000), c.atC000) << c.what;
    if (c.at0000 >= 0) {
        EXPECT_EQ(chrUnitAt(*nes, 0x0000), c.at0000) << c.what;
        EXPECT_EQ(chrUnitAt(*nes, 0x1000), c.at1000) << c.what;
        // 0x0000 and 0x1FF0 are the first and last of the 512 tiles, so both pattern tables are
        // covered. tilesMatch takes the unit number from vram, so it proves the right bank only
        // together with the unit checks above.
        EXPECT_TRUE(tilesMatch(*nes, 0x0000)) << c.what;
        EXPECT_TRUE(tilesMatch(*nes, 0x1FF0)) << c.what;
    }
}

// Two cases worked through: Color Dreams 0x57 has program number 7 % 4 = 3, page 12, and pattern
// number 5 % 4 = 1, unit 8. AxROM 0x0F keeps 7 after the mask, and with four 32 KiB banks that
// wraps to 3, page 12 again.
INSTANTIATE_TEST_SUITE_P(
    Boards, LatchTest,
    ::testing::Values(
        LatchCase{"UNROM: bank 9 of 8 is bank 1; $C000 keeps the last", 2, 8, 0, 9, 0x8000, 2, 14, -1, -1},
        LatchCase{"UNROM power-on", 2, 8, 0, 0, 0x8000, 0, 14, -1, -1},
        LatchCase{"CNROM: value 3 of two 8 KiB banks selects the second", 3, 2, 2, 3, 0xFFFF, 0, 2, 8, 12},
        LatchCase{"CNROM: 8 KiB bank 2 of 4", 3, 2, 4, 2, 0x8000, 0, 2, 16, 20},
        LatchCase{"AxROM: 32 KiB bank 3, bit 4 is mirroring", 7, 8, 0, 0x13, 0x8000, 12, 14, -1, -1},
        LatchCase{"AxROM: bits 0-2 only, wrapped", 7, 8, 0, 0x0F, 0xC000, 12, 14, -1, -1},
        LatchCase{"Color Dreams: program bits 0-3, pattern bits 4-7", 11, 8, 4, 0x21, 0x8000, 4, 6, 16, 20},
        LatchCase{"Color Dreams: numbers wrap by the bank counts", 11, 8, 4, 0x57, 0x8000, 12, 14, 8, 12},
        LatchCase{"BNROM: the whole byte, wrapped", 34, 4, 0, 3, 0x8000, 4, 6, -1, -1},
        LatchCase{"GxROM: program bits 4-5, pattern bits 0-1", 66, 8, 4, 0x12, 0x8000, 4, 6, 16, 20},
        LatchCase{"GxROM: high bits ignored", 66, 8, 4, 0xC1, 0x8000, 0, 2, 8, 12}));

TEST(MappersTest, CnromWithPatternRamIgnoresBankWrites) {
    auto nes = makeMachine(makeBankImage(3, 2, 0));
    // Offset 0x10 is the first byte of tile 1, so the marker and the pointer below watch the same
    // tile: a bank write may neither overwrite the RAM nor redirect the tile.
    nes->ppu->vram[0x0010] = 0x77;
    PatternTile* before = nes->ppu->ptTile[1];
    for (int v : {0, 1, 3, 0xFF})
        nes->mapper->write(0x8000, v);
    EXPECT_EQ(nes->ppu->vram[0x0010], 0x77);
    EXPECT_EQ(nes->ppu->ptTile[1], before);
}

TEST(MappersTest, EveryBoardIsInTheTable) {
    for (int mapper : {0, 1, 2, 3, 4, 5, 7, 11, 34, 66}) {
        auto nes = makeMachine(makeBankImage(mapper, 2, 1));
        // 34 and 66 are 0x22 and 0x42, with bits in both nibbles, so they match only if header
        // flags 6 and 7 are combined.
        EXPECT_EQ(nes->rom->mapperType, mapper);
        EXPECT_TRUE(nes->cpu->irqRequested) << "mapper " << mapper << " leaves a reset request";
        EXPECT_EQ(nes->cpu->irqType, Cpu::IRQ_RESET);
    }
}

TEST(MappersTest, ImageWithoutProgramBankIsRefusedBeforeAnythingIsMapped) {
    for (int mapper : {0, 1, 2, 3, 4, 5, 7, 11, 34, 66}) {
        auto opts = std::make_shared<Options>();
        const auto image = makeBankImage(mapper, 0, 1);
        opts->loadRom = [image](const std::string&) { return std::optional<std::vector<uint8_t>>(image); };
        // Built by hand because makeMachine loads the image itself: the exception would leave it
        // before it returned a machine whose mapper could be checked.
        NES nes(opts);
        try {
            nes.loadROM("empty.nes");
            ADD_FAILURE() << "mapper " << mapper << " loaded an image without program banks";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "NoMapper: Invalid ROM! Unable to load.") << "mapper " << mapper;
        }
        // The mapper is still null after the throw, so the refusal came before a board was
        // installed.
        EXPECT_EQ(nes.mapper, nullptr);
    }
}

} // namespace
} // namespace octopad
