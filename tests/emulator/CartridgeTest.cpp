// The iNES loader: header rules, the image's banks and tiles, and its refusals.
#include "EmuFixture.h"

#include "emulator/mappers/Mapper.h"

#include <gtest/gtest.h>

using octopad::Cartridge;
using octopad::test::Machine;
using octopad::test::makeImage;

namespace {
std::unique_ptr<Cartridge> parsed(Machine& m, const std::vector<uint8_t>& img) {
    auto r = std::make_unique<Cartridge>(*m.nes);
    r->load(img);
    return r;
}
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
    ASSERT_EQ(r.vromCount, 2);
    EXPECT_EQ(r.rom[1][0], 16) << "the program starts after the 512-byte trainer";
    EXPECT_EQ(r.rom[1][16383], 16 + 15);
    EXPECT_EQ(r.vrom[1][3], 0x80 + 8 + 3);
    ASSERT_EQ(r.trainerData.size(), 512u);
    EXPECT_EQ(r.trainerData[1], 0xA1);
    ASSERT_EQ(r.vromTile.size(), 2u);
    EXPECT_EQ(r.vromTile[0][0]->Id, 0);
    EXPECT_EQ(r.vromTile[1][255]->Id, 511);
    EXPECT_EQ(r.MAP_TILE.size(), 512u);
    EXPECT_EQ(r.MAP_TILE.at(300), r.vromTile[1][44].get());
    // Tile 0 of bank 0: row 0 has both planes 0x80, row 1 both 0x81.
    EXPECT_EQ(r.vromTile[0][0]->pix[0], 3);
    EXPECT_EQ(r.vromTile[0][0]->pix[1], 0);
    EXPECT_EQ(r.vromTile[0][0]->pix[8], 3);
    EXPECT_EQ(r.vromTile[0][0]->pix[15], 3);
    EXPECT_EQ(r.vromTile[0][0]->pix[14], 0);

    // Loaded into a machine, the trainer lands at $7000.
    m.store["t"] = img;
    m.nes->loadROM("t");
    EXPECT_EQ(m.cpu().mem[0x7001], 0xA1);
    EXPECT_EQ(m.cpu().mem[0x71FF], (0xA0 ^ 511) & 0xFF);
}

TEST(CartridgeTest, ShortBodiesReadZero) {
    Machine m;
    auto img = makeImage(2, 0);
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

TEST(CartridgeTest, Refusals) {
    Machine m;
    auto good = makeImage(1, 1);
    std::vector<uint8_t> shifted = {0x00};
    shifted.insert(shifted.end(), good.begin(), good.end());
    auto mmc2 = makeImage(1, 1, 0x90);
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
    EXPECT_EQ(loadError(m, good), "");
    // A name the store does not hold.
    Machine n;
    EXPECT_THROW(n.nes->loadROM("missing"), std::runtime_error);
}

TEST(CartridgeTest, RecordRoundTrip) {
    Machine m;
    auto a = parsed(m, makeImage(1, 1, 0x01));
    auto rec = a->ToBytes();
    ASSERT_TRUE(rec);
    auto b = parsed(m, makeImage(1, 1));
    b->rom[0][5] = 0;
    ASSERT_TRUE(b->FromBytes(*rec));
    EXPECT_EQ(b->rom[0][5], 5);
    EXPECT_EQ(b->mirroring, 1);
    auto c = parsed(m, makeImage(2, 1));
    EXPECT_FALSE(c->FromBytes(*rec)) << "a record of another image's size";
}
