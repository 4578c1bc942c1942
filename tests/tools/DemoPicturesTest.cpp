// The public demo ROMs' pictures, each checked once by eye (PNG written with nesrun --png at the
// same frame and joypad script) and pinned here by its nesrun --hash line, so that a change in
// rendering shows. When a pin changes, look at the new picture before updating it.
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using octopad::Nesrun;
using octopad::NesrunOptions;

namespace {

struct DemoCase {
    const char* name;
    const char* path; // under the shared ROM folder
    int frames;
    const char* script; // joypad script ("" for none)
    const char* hash;   // the first line of nesrun --hash
};

void PrintTo(const DemoCase& c, std::ostream* os) {
    *os << c.name;
}

const DemoCase CASES[] = {
    // The title: "15" built from tiles 1 and 5 in a brick frame, "-NES-" above, version and
    // credits below, black field.
    {"nes15_title", "nes15-1.0.0/nes15-NTSC.nes", 300, "", "fnv1a64:26b71de3c4360609"},
    // After START: the shuffled 4x4 board in the brick frame, the cursor sprite around the
    // top-left tile, "MOVES- 0" at the bottom.
    {"nes15_board", "nes15-1.0.0/nes15-NTSC.nes", 400, "200 START down\n205 START up\n",
     "fnv1a64:c681cf9872329970"},
    // Purple night sky with snow sprites, snowy trees along the bottom (their two layers split at
    // their own lines), the three greeting lines ("SHIRU AND GIBSON / WISH YOU A / HAPPY NEW
    // YEAR !") in blue and pink.
    {"ny2011_greeting", "ny2011/ny2011.nes", 600, "", "fnv1a64:b94bd9d9c55e2958"},
    // About 60 cans falling over the text, "OBEY YOUR THIRST" on top and the copyright line at
    // the bottom; where more than eight sprites share a line the later ones in OAM are not
    // drawn (the letters of the text lose pieces, as on the console).
    {"spritecans_cans", "spritecans-2011/spritecans.nes", 600, "", "fnv1a64:0a6b5f6537f40a54"},
    // Green text on black over a blue box at the bottom; the diamond sprite (it moves sideways
    // by itself) sits lower than without the DOWN press, below the "PRESS A" line. The text
    // touching the screen edges is cut by the 8-pixel border.
    {"tutor_moved", "tutor/tutor.nes", 300, "160 DOWN down\n200 DOWN up\n", "fnv1a64:0791aa357f845f06"},
    // A black picture, as on the console: the demo never acknowledges the sound unit's frame
    // interrupt, which is on from power-on (as after a $00 write to $4017; blargg_apu
    // 09.reset_timing and apu_reset 4017_written check it), so the flag is up from cycle 29831
    // long before its CLI (in its music routine, cycle 128959). The handler is a lone RTI, and an
    // IRQ still asserted when RTI clears I is taken at once (cpu_interrupts_v2 1-cli_latency), so
    // the main code never gets to enable the picture's NMI. --no-sound keeps the frame interrupt
    // (only the mixing is skipped), so it gives the same picture.
    {"starsse_scene", "stars_se/StarsSE.NES", 400, "", "fnv1a64:96d63225ea926325"},
};

class DemoPicturesTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(DemoPicturesTest, PictureMatchesTheOneCheckedByEye) {
    const DemoCase& c = GetParam();
    const std::filesystem::path rom = std::filesystem::path(OCTOPAD_SHARED_ROMS) / c.path;
    if (!std::filesystem::exists(rom)) GTEST_SKIP() << "public demo ROM not found: " << rom;
    std::vector<std::string> args = {"--frames", std::to_string(c.frames), "--hash"};
    std::filesystem::path script;
    if (*c.script != '\0') {
        script = std::filesystem::temp_directory_path() /
                 ("demo-pictures-" + std::to_string(::getpid()) + "-" + c.name + ".txt");
        std::ofstream(script) << c.script;
        args.insert(args.end(), {"--input", script.string()});
    }
    args.push_back(rom.string());
    std::ostringstream out, err;
    Nesrun run(NesrunOptions::parse(args), out, err);
    EXPECT_EQ(run.run(), Nesrun::EXIT_OK) << err.str();
    if (!script.empty()) std::filesystem::remove(script);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.hash);
}

INSTANTIATE_TEST_SUITE_P(PublicDemos, DemoPicturesTest, ::testing::ValuesIn(CASES),
                         [](const auto& aInfo) { return std::string(aInfo.param.name); });

} // namespace
