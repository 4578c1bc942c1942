// The picture unit's two renderers give the same frames: games run on one machine with the fast
// path (lines worked out a tile at a time, again from each mid-line write) and on one that steps
// every rendering line dot by dot through the pipeline (Ppu::forceDotPath). Every picture and,
// every 50 frames and at the end, the whole machine state must match bit for bit. NROM, MMC3
// (whose counter is clocked inside the line) and MMC5 images, with joypad presses so the games
// get past their menus.
#include "emulator/NES.h"
#include "emulator/cpu/Cpu.h"
#include "emulator/ppu/Ppu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

namespace octopad {
namespace {

namespace fs = std::filesystem;

struct Image {
    const char* name;
    const char* path; // under the shared ROM folder, or "@" + a built-in game's name
    int frames;
};

void PrintTo(const Image& i, std::ostream* os) {
    *os << i.name;
}

fs::path imagePath(const Image& i) {
    if (i.path[0] == '@')
        return fs::path(OCTOPAD_BINARY_DIR) / "resources" / (std::string(i.path + 1) + ".nes");
    return fs::path(OCTOPAD_SHARED_ROMS) / i.path;
}

struct Player {
    std::shared_ptr<Options> opts = std::make_shared<Options>();
    std::unique_ptr<NES> nes;
    std::vector<uint32_t> picture;
    int pictures = 0;

    Player(const fs::path& file, bool dotPath) {
        opts->loadRom = [file](const std::string&) -> std::optional<std::vector<uint8_t>> {
            std::ifstream in(file, std::ios::binary);
            if (!in) return std::nullopt;
            return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
        };
        opts->onFrame = [this](const std::vector<uint32_t>& px) {
            picture = px;
            ++pictures;
        };
        opts->emulateSound = false;
        nes = std::make_unique<NES>(opts);
        nes->loadROM(file.filename().string());
        nes->ppu->forceDotPath = dotPath;
    }
    // START twice (title, then menu), then moving and firing, as a player would.
    void frame(int f) {
        const auto press = [&](int down, int up, int32_t button) {
            if (f == down) nes->buttonDown(0, button);
            if (f == up) nes->buttonUp(0, button);
        };
        press(60, 64, Joypad::BUTTON_START);
        press(120, 124, Joypad::BUTTON_START);
        press(180, 300, Joypad::BUTTON_RIGHT);
        press(200, 260, Joypad::BUTTON_A);
        press(300, 380, Joypad::BUTTON_LEFT);
        press(320, 330, Joypad::BUTTON_B);
        nes->frame(false);
    }
};

class PpuDotPathTest : public ::testing::TestWithParam<Image> {};

TEST_P(PpuDotPathTest, FastPathGivesTheDotPathsFramesAndState) {
    const Image& image = GetParam();
    const fs::path file = imagePath(image);
    if (!fs::exists(file)) GTEST_SKIP() << file.string() << " not found";
    Player fast(file, false), dots(file, true);
    for (int f = 0; f < image.frames; ++f) {
        fast.frame(f);
        dots.frame(f);
        ASSERT_EQ(fast.pictures, dots.pictures);
        ASSERT_TRUE(fast.picture == dots.picture) << "the pictures of frame " << f + 1 << " differ";
        if (f % 50 == 49 || f + 1 == image.frames) {
            ASSERT_EQ(*fast.nes->ToBytes(), *dots.nes->ToBytes())
                << "the state after frame " << f + 1 << " differs";
        }
    }
}

// A snapshot taken within a picture line (the unit caught up to an instruction in the middle of
// a frame) restores the line's pipeline: the restored machine draws the rest of that frame and
// the next ones as the original does.
TEST(PpuLineSnapshotTest, ASnapshotWithinALineGoesOnAsTheOriginal) {
    const fs::path file = fs::path(OCTOPAD_SHARED_ROMS) / "ny2011/ny2011.nes";
    if (!fs::exists(file)) GTEST_SKIP() << file.string() << " not found";
    Player a(file, false);
    for (int f = 0; f < 300; ++f)
        a.frame(f);
    std::vector<uint8_t> snapshot;
    int32_t line = -1;
    int64_t instructions = 0;
    a.nes->cpu->onInstruction = [&](const Cpu&, int64_t) {
        // On the first instruction past dot 200 of a picture line from 160 on, with the unit
        // caught up to it (the lower layers are split there).
        if (!snapshot.empty()) return;
        ++instructions;
        a.nes->catchUpPicture();
        if (a.nes->ppu->scanline < 21 + 160 || a.nes->ppu->scanline > 250 || a.nes->ppu->curX < 200) return;
        line = a.nes->ppu->scanline - 21;
        snapshot = *a.nes->ToBytes();
    };
    a.frame(300);
    a.nes->cpu->onInstruction = nullptr;
    ASSERT_FALSE(snapshot.empty());
    ASSERT_GE(line, 0) << "taken within the picture";
    ASSERT_LT(line, 239);
    Player b(file, false);
    ASSERT_TRUE(b.nes->FromBytes(snapshot));
    b.frame(300);
    // The rest of the frame from the line after the snapshot's, then whole frames.
    const auto rows = [&](const std::vector<uint32_t>& px) {
        return std::vector<uint32_t>(px.begin() + (line + 1) * Ppu::SCREEN_W, px.end());
    };
    EXPECT_TRUE(rows(a.picture) == rows(b.picture)) << "the rest of the frame differs";
    for (int f = 301; f < 320; ++f) {
        a.frame(f);
        b.frame(f);
        ASSERT_TRUE(a.picture == b.picture) << "frame " << f + 1 << " differs";
    }
    EXPECT_EQ(*a.nes->ToBytes(), *b.nes->ToBytes());
}

INSTANTIATE_TEST_SUITE_P(Games, PpuDotPathTest,
                         ::testing::Values(Image{"nes15", "nes15-1.0.0/nes15-NTSC.nes", 400},
                                           Image{"spritecans", "spritecans-2011/spritecans.nes", 300},
                                           Image{"ny2011", "ny2011/ny2011.nes", 700},
                                           Image{"smwstomp", "stomper/smwstomp.nes", 400},
                                           Image{"skyfire_mmc3", "@skyfire", 400},
                                           Image{"hiss_mmc5", "@hiss", 400}, Image{"rally", "@rally", 300}),
                         [](const ::testing::TestParamInfo<Image>& i) { return std::string(i.param.name); });

} // namespace
} // namespace octopad
