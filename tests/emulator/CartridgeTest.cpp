// The iNES loader: header rules, the image's banks and tiles, and its refusals.
#include "EmuFixture.h"

#include "emulator/mappers/Mapper.h"

#include <gtest/gtest.h>

using octopad::Cartridge;
using octopad::test::Machine;
using octopad::test::makeImage;

namespace {
// Builds cartridge images in memory and checks the banks, tiles, mapper number and mirroring the
// loader makes of them, or the message it refuses them with. Tests of the parsed fields go through
// parsed, which loads a Cartridge on its own without putting it into the machine. Tests of
// refusals go through loadError, which stores the image and runs the machine's whole loadROM. The
// expected bytes follow the fill pattern of the image, so a wrong offset shows up as a wrong
// value.
std::unique_ptr<Cartridge> parsed(Machine& m, const std::vector<uint8_t>& img) {
    auto r = std::make_unique<Cartridge>(*m.nes);
    r->load(img);
    return r;
}
// Returns the text of the exception, or an empty string when the load succeeds. Every image is
// stored under the same name, so the remembered id has to go before each load; that lets one
// machine try several images in turn.
std::string loadError(Machine& m, const std::vector<uint8_t>& img) {
    m.store["x"] = img;
    try {
        m.nes->_romId.reset(); // read the store again
        m.nes->loadROM("x");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
} // namespace

// The mapper number takes its low four bits from the high nibble of byte 6 and the next four from
// the high nibble of byte 7: 0x10 and 0x40 give 1 + 0x40 = 65. When byte 7 is dropped, only the 1
// is left. Bits 2-3 of byte 7 equal to 2 mark NES 2.0, as in 0x48, and then byte 8 adds bits 8-11:
// 4 + 0x100 = 0x104.
TEST(CartridgeTest, HeaderRules) {
    struct Case {
        const char* name;
        uint8_t b6, b7;
        std::vector<std::pair<int, uint8_t>> extra; // header bytes 8-15
        int mapper, mirroring;
    } cases[] = {
        {"flags 0x41: mapper 4, vertical", 0x41, 0x00, {}, 4, Cartridge::VERTICAL_MIRRORING},
        {"flags 0x00: horizontal", 0x00, 0x00, {}, 0, Cartridge::HORIZONTAL_MIRRORING},
        {"four-screen whatever bit 0 says", 0x09, 0x00, {}, 0, Cartridge::FOURSCREEN_MIRRORING},
        {"high nibble from byte 7", 0x10, 0x40, {}, 65, Cartridge::HORIZONTAL_MIRRORING},
        {"junk in bytes 8-15 drops byte 7", 0x10, 0x40, {{9, 1}}, 1, Cartridge::HORIZONTAL_MIRRORING},
        {"DiskDude! text", 0x10, 'D', {{8, 'i'}, {9, 's'}, {10, 'k'}}, 1, Cartridge::HORIZONTAL_MIRRORING},
        {"NES 2.0 keeps the full number", 0x10, 0x48, {{9, 1}}, 65, Cartridge::HORIZONTAL_MIRRORING},
        {"NES 2.0 mapper bits 8-11", 0x40, 0x08, {{8, 0x01}}, 0x104, Cartridge::HORIZONTAL_MIRRORING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        auto img = makeImage(1, 1, c.b6, c.b7);
        for (auto [i, v] : c.extra)
            img[i] = v;
        auto rp = parsed(m, img);
        Cartridge& r = *rp;
        EXPECT_EQ(r.mapperType, c.mapper);
        EXPECT_EQ(r.getMirroringType(), c.mirroring);
        EXPECT_TRUE(r.valid);
    }
}

TEST(CartridgeTest, BanksTilesAndTrainer) {
    Machine m;
    auto img = makeImage(2, 1, 0x06, 0, true); // battery + trainer
    auto rp = parsed(m, img);
    Cartridge& r = *rp;
    EXPECT_TRUE(r.batteryRam);
    EXPECT_TRUE(r.trainer);
    ASSERT_EQ(r.romCount, 2);
    // Pattern data is counted in 4 KiB banks, so one 8 KiB unit in the header makes two.
    ASSERT_EQ(r.vromCount, 2);
    EXPECT_EQ(r.rom[1][0], 16) << "the program starts after the 512-byte trainer";
    // A program byte is bank x 16 plus the low four bits of its offset: 16383 & 15 = 15.
    EXPECT_EQ(r.rom[1][16383], 16 + 15);
    EXPECT_EQ(r.vrom[1][3], 0x80 + 8 + 3);
    ASSERT_EQ(r.trainerData.size(), 512u);
    EXPECT_EQ(r.trainerData[1], 0xA1);
    ASSERT_EQ(r.vromTile.size(), 2u);
    EXPECT_EQ(r.vromTile[0][0]->Id, 0);
    EXPECT_EQ(r.vromTile[1][255]->Id, 511);
    EXPECT_EQ(r.MAP_TILE.size(), 512u);
    // Tiles are numbered through all banks, 256 to a bank: 300 = 256 + 44.
    EXPECT_EQ(r.MAP_TILE.at(300), r.vromTile[1][44].get());
    // Tile 0 of bank 0: row 0 has both planes 0x80, row 1 both 0x81.
    EXPECT_EQ(r.vromTile[0][0]->pix[0], 3);
    // A pixel's two bits come from the same position in both planes. 0x80 sets only the leftmost
    // pixel, to 3; 0x81 in the next row sets its first and last, pix 8 and 15.
    EXPECT_EQ(r.vromTile[0][0]->pix[1], 0);
    EXPECT_EQ(r.vromTile[0][0]->pix[8], 3);
    EXPECT_EQ(r.vromTile[0][0]->pix[15], 3);
    EXPECT_EQ(r.vromTile[0][0]->pix[14], 0);

    // Loaded into a machine, the trainer lands at $7000.
    m.store["t"] = img;
    m.nes->loadROM("t");
    EXPECT_EQ(m.cpu().mem[0x7001], 0xA1);
    // The last trainer byte, offset 511, shows that all 512 were copied.
    EXPECT_EQ(m.cpu().mem[0x71FF], (0xA0 ^ 511) & 0xFF);
}

TEST(CartridgeTest, ShortBodiesReadZero) {
    Machine m;
    auto img = makeImage(2, 0);
    // Keeps the header, the whole first bank and 100 bytes of the second, so offset 99 is the last
    // one with file data.
    img.resize(16 + 16384 + 100); // cut inside the second bank
    auto rp = parsed(m, img);
    Cartridge& r = *rp;
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.rom[1][99], 16 + 3);
    EXPECT_EQ(r.rom[1][100], 0);
    EXPECT_EQ(r.missingBytes, 16384 - 100);
    EXPECT_TRUE(r.vromTile.empty());
    EXPECT_TRUE(r.MAP_TILE.empty());
}

// NES 2.0 sizes: byte 9 extends both counts (or switches them to the exponent form); a section
// declared beyond 16 MiB is refused before anything is allocated; a short body reads 0.
TEST(CartridgeTest, Nes20Sizes) {
    // In the exponent form, byte 4 holds the exponent in its upper six bits and a multiplier code
    // m in its lower two, for 2^exponent x (2m + 1) bytes. (15 << 2) | 1 gives 32 KiB x 3 = 96
    // KiB, six banks.
    constexpr int64_t KiB = 1024, MiB = 1024 * KiB;
    struct Case {
        const char* name;
        uint8_t b4, b5, b7, b9;
        int64_t body; // bytes after the header (the file's program bytes read 0x10 + bank, its pattern 0xC0)
        int32_t banks, chrBanks;
        int64_t missing;
        std::string error;
    } cases[] = {
        {"byte 9 low nibble: program bits 8-11 (258 banks)", 2, 1, 0x08, 0x01, 258 * 16 * KiB + 8 * KiB, 258,
         2, 0, ""},
        {"an iNES header ignores byte 9", 2, 1, 0x00, 0x01, 2 * 16 * KiB + 8 * KiB, 2, 2, 0, ""},
        {"byte 9 high nibble: pattern bits 8-11 (2 MiB)", 1, 0, 0x08, 0x10, 16 * KiB + 2 * MiB, 1, 512, 0,
         ""},
        {"exponent form 2^15 x 3 program bytes", (15 << 2) | 1, 1, 0x08, 0x0F, 96 * KiB + 8 * KiB, 6, 2, 0,
         ""},
        {"exactly 16 MiB of program loads, its missing body read 0", 24 << 2, 0, 0x08, 0x0F, 16 * KiB, 1024,
         0, 16 * MiB - 16 * KiB, ""},
        {"a body shorter than 258 banks", 2, 1, 0x08, 0x01, 16 * KiB, 258, 2, 257 * 16 * KiB + 8 * KiB, ""},
        {"1025 banks of program", 0x01, 1, 0x08, 0x04, 16 * KiB, 0, 0, 0,
         "This ROM declares more than 16 MiB of program, too large to load."},
        {"exponent form 2^63 x 7", 0xFF, 1, 0x08, 0x0F, 16 * KiB, 0, 0, 0,
         "This ROM declares more than 16 MiB of program, too large to load."},
        {"exponent form 2^24 x 3", (24 << 2) | 1, 1, 0x08, 0x0F, 16 * KiB, 0, 0, 0,
         "This ROM declares more than 16 MiB of program, too large to load."},
        {"2049 units of pattern data", 1, 0x01, 0x08, 0x80, 16 * KiB, 0, 0, 0,
         "This ROM declares more than 16 MiB of pattern data, too large to load."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        std::vector<uint8_t> img = {'N', 'E', 'S', 0x1A, c.b4, c.b5, 0, c.b7, 0, c.b9, 0, 0, 0, 0, 0, 0};
        const int64_t prgBytes = static_cast<int64_t>(c.banks) * 16 * KiB;
        // The bank number is added to 0x10 and cut to a byte, so bank 257 is filled with 0x11. The
        // check of the last bank below masks its expected value the same way.
        for (int64_t i = 0; i < c.body; ++i)
            img.push_back(static_cast<uint8_t>(i < prgBytes ? 0x10 + i / (16 * KiB) : 0xC0));
        if (!c.error.empty()) {
            EXPECT_EQ(loadError(m, img), c.error);
            // The machine is new for each case, so no earlier cartridge can be mistaken for this
            // one.
            EXPECT_FALSE(m.nes->rom) << "nothing was loaded";
            continue;
        }
        auto r = parsed(m, img);
        EXPECT_EQ(r->romCount, c.banks);
        EXPECT_EQ(r->vromCount, c.chrBanks);
        EXPECT_EQ(r->missingBytes, c.missing);
        ASSERT_EQ(static_cast<int32_t>(r->rom.size()), c.banks);
        EXPECT_EQ(r->rom[0][0], 0x10);
        // With a shorter body the last bank has no file bytes to compare.
        if (c.body >= prgBytes) {
            EXPECT_EQ(r->rom.back()[0], (0x10 + c.banks - 1) & 0xFF) << "the last bank's own bytes";
        }
        if (c.chrBanks > 0 && c.missing == 0) {
            EXPECT_EQ(r->vrom[0][0], 0xC0) << "the pattern data starts after the program";
        }
    }
    // The exponent form's part bank (2^13 x 1 bytes): its second half is no file byte, just zero,
    // and the pattern data follows the 8 KiB at once.
    Machine m;
    // 13 << 2 is exponent 13 with multiplier 1, 8 KiB, which still takes up one whole 16 KiB bank.
    std::vector<uint8_t> img = {'N', 'E', 'S', 0x1A, 13 << 2, 1, 0, 0x08, 0, 0x0F, 0, 0, 0, 0, 0, 0};
    img.insert(img.end(), 8 * KiB, 0xEA);
    img.insert(img.end(), 8 * KiB, 0xC0);
    auto r = parsed(m, img);
    EXPECT_EQ(r->rom[0][8 * KiB - 1], 0xEA);
    EXPECT_EQ(r->rom[0][8 * KiB], 0);
    // The last pattern byte would read 0 if the loader had skipped a full 16 KiB of program.
    EXPECT_EQ(r->vrom[1][4 * KiB - 1], 0xC0);
    // The zero half of the bank was never declared, so it does not count as missing.
    EXPECT_EQ(r->missingBytes, 0);
}

TEST(CartridgeTest, Refusals) {
    Machine m;
    auto good = makeImage(1, 1);
    // A good image moved along by one byte: the signature is there, but not at the start.
    std::vector<uint8_t> shifted = {0x00};
    shifted.insert(shifted.end(), good.begin(), good.end());
    auto mmc2 = makeImage(1, 1, 0x90);
    // 8 from byte 6 and 0xC0 from byte 7 make 0xC8, mapper 200.
    auto m200 = makeImage(1, 1, 0x80, 0xC0);
    auto noPrg = makeImage(0, 1);
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::string message;
    } cases[] = {
        {"empty", {}, "Not a valid NES ROM."},
        {"signature only", {0x4E, 0x45, 0x53, 0x1A}, "Not a valid NES ROM."},
        {"15 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 15), "Not a valid NES ROM."},
        {"signature not at offset 0", shifted, "Not a valid NES ROM."},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!', '!', '!'},
         "Not a valid NES ROM."},
        {"mapper 9", mmc2, "This ROM uses a mapper not supported by Octopad: Nintendo MMC2(9)"},
        {"mapper 200", m200, "This ROM uses a mapper not supported by Octopad: Unknown Mapper, 200(200)"},
        {"no program bank", noPrg, "NoMapper: Invalid ROM! Unable to load."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadError(m, c.data), c.message);
    }
    // The same machine still loads a good image after all the refusals.
    EXPECT_EQ(loadError(m, good), "");
    // A name the store does not hold.
    Machine n;
    EXPECT_THROW(n.nes->loadROM("missing"), std::runtime_error);
}

TEST(CartridgeTest, RecordRoundTrip) {
    Machine m;
    // Bit 0 of byte 6 makes this one vertical, while b below starts horizontal, so the restored
    // mirroring can be told from b's own.
    auto a = parsed(m, makeImage(1, 1, 0x01));
    auto rec = a->ToBytes();
    ASSERT_TRUE(rec);
    auto b = parsed(m, makeImage(1, 1));
    // Changes a program byte so that the 5 read afterwards can only come from the record.
    b->rom[0][5] = 0;
    ASSERT_TRUE(b->FromBytes(*rec));
    EXPECT_EQ(b->rom[0][5], 5);
    EXPECT_EQ(b->mirroring, 1);
    auto c = parsed(m, makeImage(2, 1));
    EXPECT_FALSE(c->FromBytes(*rec)) << "a record of another image's size";
}
