// Public test ROMs of the mapper boards through nesrun --test-rom, each pinned to the result our
// design gives. A pin that starts to pass is good news: update it.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Pin {
    const char* rom;     // under the public ROM folder
    int maxFrames;
    int exitStatus;      // 0 passed, 1 failed or no result
    const char* expect;  // text that stdout or stderr must hold
    const char* why;     // the design rule behind a failure
};

class MapperTestRomTest : public ::testing::TestWithParam<Pin> {};

TEST_P(MapperTestRomTest, GivesItsPinnedResult) {
    const Pin& p = GetParam();
    const fs::path rom = fs::path(OCTOPAD_SHARED_ROMS) / p.rom;
    if (!fs::exists(rom)) GTEST_SKIP() << rom.string() << " not found (public test ROMs absent)";
    std::ostringstream out, err;
    const auto options = octopad::NesrunOptions::parse(
        {"--test-rom", "--max-frames", std::to_string(p.maxFrames), rom.string()});
    const int status = octopad::Nesrun(options, out, err).run();
    EXPECT_EQ(status, p.exitStatus) << p.why << "\n" << out.str() << err.str();
    EXPECT_NE((out.str() + err.str()).find(p.expect), std::string::npos) << p.why << "\n" << out.str() << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Roms, MapperTestRomTest,
    ::testing::Values(
        Pin{"instr_test-v5/official_only.nes", 3600, 0, "result: code 0 (passed)", "MMC1 board, 256 KiB: must pass"},
        // The MMC3 ROMs clock the scanline counter by hand, toggling PPU address line A12 through
        // $2006; our counter is clocked once per rendered line by the frame loop and never by
        // A12, so each stops at its first such check.
        Pin{"mmc3_test_2/rom_singles/1-clocking.nes", 600, 1, "code 3",
            "line-clocked counter: $2006 A12 toggles do not clock it"},
        Pin{"mmc3_test_2/rom_singles/2-details.nes", 600, 1, "code 2",
            "line-clocked counter: the reload and $C000/$C001 checks clock it through A12"},
        Pin{"mmc3_test_2/rom_singles/3-A12_clocking.nes", 600, 1, "code 4",
            "no A12 filtering: the counter does not watch pattern fetches"},
        Pin{"mmc3_test_2/rom_singles/4-scanline_timing.nes", 600, 1, "no test result after 600 frames",
            "the IRQ fires at the end of a line, not at dot 260: the ROM waits for ever"},
        Pin{"mmc3_test_2/rom_singles/5-MMC3.nes", 600, 1, "code 2",
            "line-clocked counter (the reload-with-0 behaviour itself follows the Sharp chip)"},
        Pin{"mmc3_test_2/rom_singles/6-MMC3_alt.nes", 600, 1, "code 2",
            "line-clocked counter; the other chip revision is not modelled"}),
    [](const auto& info) {
        std::string n = fs::path(info.param.rom).stem().string();
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

} // namespace
