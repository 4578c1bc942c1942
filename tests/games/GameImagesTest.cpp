// The built-in games' images as built from games/ into the resource store: each header carries
// the board of its game (mapper, banks, mirroring, battery).
#include "emulator/NES.h"
#include "emulator/cartridge/Cartridge.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readImage(const std::string& name) {
    std::ifstream in(std::string(OCTOPAD_BINARY_DIR) + "/resources/" + name + ".nes", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Board {
    const char* name;
    int32_t mapper;
    int32_t prg16k;    // 16 KiB program banks
    int32_t chr4k;     // 4 KiB pattern ROM banks (0 = pattern RAM)
    int32_t mirroring; // header byte 6 bit 0: 1 vertical, 0 horizontal
    bool battery;
};

const Board kBoards[] = {
    // every game keeps its best score in battery RAM
    {"rally", 0, 2, 2, 1, true},     // NROM-256: two players, 32 KiB + 8 KiB
    {"stacker", 1, 4, 2, 0, true},   // MMC1, the score table in battery RAM
    {"caverun", 2, 4, 0, 1, true},   // UNROM, pattern RAM, side-by-side tables for scrolling
    {"roadrush", 3, 2, 16, 1, true}, // CNROM with eight 8 KiB pattern banks
    {"skyfire", 4, 4, 4, 1, true},   // MMC3, 64 KiB + 16 KiB in 8 KiB / 1 KiB pages
    {"hiss", 5, 1, 2, 1, true},      // MMC5, one 16 KiB program ROM (only its last 8 KiB used)
    {"brickflip", 7, 4, 0, 0, true}, // AxROM, two 32 KiB banks, pattern RAM, one-screen mirroring
    {"picslide", 34, 4, 0, 1, true}, // BNROM, two 32 KiB banks, pattern RAM
    {"echoes", 66, 4, 8, 1, true},   // GxROM, two 32 KiB banks, four 8 KiB pattern banks
    {"pairup", 11, 4, 8, 1, true},   // Color Dreams, two 32 KiB banks, four 8 KiB pattern banks
};

TEST(GameImagesTest, HeadersDescribeTheirBoards) {
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.name);
        std::vector<uint8_t> data = readImage(b.name);
        ASSERT_FALSE(data.empty()) << "the games build into the resource store";
        auto opts = std::make_shared<octopad::Options>();
        opts->loadRom = [&](const std::string&) { return std::optional<std::vector<uint8_t>>(data); };
        octopad::NES nes(opts);
        ASSERT_NO_THROW(nes.loadROM(b.name));
        const octopad::Cartridge& rom = *nes.rom;
        EXPECT_TRUE(rom.valid);
        EXPECT_EQ(rom.missingBytes, 0);
        EXPECT_EQ(rom.mapperType, b.mapper);
        EXPECT_TRUE(rom.mapperSupported());
        EXPECT_EQ(rom.romCount, b.prg16k);
        EXPECT_EQ(rom.vromCount, b.chr4k);
        EXPECT_EQ(rom.mirroring, b.mirroring);
        EXPECT_EQ(rom.batteryRam, b.battery);
        EXPECT_EQ(data.size(), 16u + b.prg16k * 16384u + b.chr4k * 4096u) << "no trainer, nothing extra";
    }
}

// The build plays each game with nesrun to a representative screen for the game list.
TEST(GameImagesTest, EveryGameHasA256By240Thumbnail) {
    for (const Board& b : kBoards) {
        SCOPED_TRACE(b.name);
        std::ifstream in(std::string(OCTOPAD_BINARY_DIR) + "/resources/" + b.name + "_thumb.png",
                         std::ios::binary);
        std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(png.size(), 24u) << "the build writes the thumbnail";
        EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        auto be32 = [&](size_t at) {
            return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        };
        EXPECT_EQ(be32(16), 256) << "IHDR width";
        EXPECT_EQ(be32(20), 240) << "IHDR height";
    }
}

} // namespace
