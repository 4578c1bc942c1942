// The picture unit's two renderers give the same frames: games run on one machine with the fast
// path (lines worked out a tile at a time, again from each mid-line write) and on one that steps
// every rendering line dot by dot through the pipeline (Ppu::forceDotPath). Every picture and,
// every 50 frames and at the end, the whole machine state must match bit for bit. NROM, MMC3
// (whose counter is clocked inside the line) and MMC5 images, with joypad presses so the games
// get past their menus.
#include "emulator/NES.h"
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
