// The built-in games played headless: each boots to a picture, starts with START and reacts to
// the joypads as its rules say, survives long random play with sound, and really uses its board
// (battery RAM, the scanline interrupt, pattern banks, pattern RAM).
#include "GameMachine.h"

#include "emulator/Joypad.h"
#include "tools/nesrun/Nesrun.h"
#include "tools/nesrun/NesrunOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using octopad::Joypad;
using octopad::test::GameMachine;

const char* const kGames[] = {"rally", "stacker",   "caverun",  "roadrush", "skyfire",
                              "hiss",  "brickflip", "picslide", "echoes",   "pairup"};

// nesrun --input with the game's thumbnail script: the picture of the scripted play differs
// from the title's, and from the same frame without the script.
std::string nesrunHash(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    octopad::Nesrun run(octopad::NesrunOptions::parse(args), out, err);
    EXPECT_EQ(run.run(), 0) << err.str();
    std::string text = out.str();
    auto at = text.find("fnv1a64:");
    return at == std::string::npos ? text : text.substr(at, 24);
}

TEST(GamePlayTest, NesrunInputScriptStartsEachGame) {
    for (const char* name : kGames) {
        SCOPED_TRACE(name);
        std::string image = octopad::test::gameImagePath(name);
        std::string script = std::string(OCTOPAD_SOURCE_DIR) + "/games/" + name + "/thumb.txt";
        std::string title = nesrunHash({"--frames", "125", "--hash", image});
        std::string idle = nesrunHash({"--frames", "240", "--hash", image});
        std::string played = nesrunHash({"--input", script, "--frames", "240", "--hash", image});
        EXPECT_EQ(title.rfind("fnv1a64:", 0), 0u) << title;
        EXPECT_NE(played, title);
        EXPECT_NE(played, idle) << "the script changed the game";
    }
}

// Boots the game, waits for its title and starts it.
void startGame(GameMachine& m) {
    m.run(130);
    m.tap(Joypad::BUTTON_START);
    m.run(20);
}

TEST(GamePlayTest, EachGameBootsToATitlePicture) {
    for (const char* name : kGames) {
        SCOPED_TRACE(name);
        GameMachine m(name);
        ASSERT_TRUE(m.loaded());
        m.run(120);
        EXPECT_GT(m.nonBlackPixels(), 3000) << "a title picture, not a black screen";
        EXPECT_EQ(m.var("state"), 0) << "still on the title";
        EXPECT_FALSE(m.nes->cpu->crash);
    }
}

// Music on the title and in play, on all four tone channels, and DMC drum samples in play.
TEST(GamePlayTest, EachGamePlaysMusicOnEveryChannelOnTheTitleAndInPlay) {
    for (const char* name : kGames) {
        SCOPED_TRACE(name);
        GameMachine m(name);
        int title = m.run(120);
        ASSERT_GT(m.samples, 0) << "the frame loop produces sound";
        EXPECT_GT(title, 60) << "title music";
        std::array<int, GameMachine::CHANNELS> onTitle = m.channelFrames;
        startGame(m);
        m.channelFrames = {};
        EXPECT_GT(m.run(300), 200) << "music in play";
        std::array<int, GameMachine::CHANNELS> inPlay = m.channelFrames;
        for (int c = GameMachine::SQUARE1; c <= GameMachine::NOISE; ++c) {
            SCOPED_TRACE(c);
            EXPECT_GT(onTitle[c], 10) << "the title music uses every tone channel";
            EXPECT_GT(inPlay[c], 20) << "the play music uses every tone channel";
        }
        EXPECT_GT(inPlay[GameMachine::DMC], 0) << "drum samples in play";
    }
}

// The console's reset button in the middle of a game: back to the title with its music.
TEST(GamePlayTest, EachGameReturnsToItsTitleAfterAReset) {
    for (const char* name : kGames) {
        SCOPED_TRACE(name);
        GameMachine m(name);
        startGame(m);
        m.run(200);
        m.nes->reset();
        int sounding = m.run(150);
        EXPECT_EQ(m.var("state"), 0) << "on the title";
        EXPECT_GT(m.nonBlackPixels(), 3000);
        EXPECT_GT(sounding, 60) << "title music";
        EXPECT_FALSE(m.nes->cpu->crash);
        startGame(m);
        EXPECT_NE(m.var("state"), 0) << "and START plays again";
    }
}

// START leaves the title; then a joypad press changes what the rules say it changes.
struct RuleCase {
    const char* game;
    const char* variable; // what the press moves
    int32_t button;
    int32_t pad;
    int direction; // +1: the variable grows, -1: it shrinks
};

TEST(GamePlayTest, StartBeginsAGameAndTheJoypadsSteerIt) {
    const RuleCase cases[] = {
        {"rally", "p1y", Joypad::BUTTON_DOWN, 0, +1},       // player 1's paddle goes down
        {"stacker", "cur_x", Joypad::BUTTON_LEFT, 0, -1},   // the piece moves left
        {"caverun", "py", Joypad::BUTTON_A, 0, -1},         // the runner jumps (line + 1 is the pixel)
        {"roadrush", "px", Joypad::BUTTON_RIGHT, 0, +1},    // the car steers right
        {"skyfire", "py", Joypad::BUTTON_UP, 0, -1},        // the ship flies up
        {"hiss", "next_dir", Joypad::BUTTON_UP, 0, -1},     // heading right (3), then up (0)
        {"brickflip", "px", Joypad::BUTTON_LEFT, 0, -1},    // the paddle slides left
        {"picslide", "blank", Joypad::BUTTON_RIGHT, 0, -1}, // a piece slides right into the gap
        {"pairup", "cur", Joypad::BUTTON_RIGHT, 0, +1},     // the cursor moves to the next card
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.game);
        GameMachine m(c.game);
        m.run(130);
        std::vector<uint32_t> title = m.picture;
        startGame(m);
        EXPECT_NE(m.var("state"), 0) << "START left the title";
        EXPECT_NE(m.picture, title) << "the play screen differs from the title";
        int offset = std::string(c.variable) == "py" && std::string(c.game) == "caverun" ? 1 : 0;
        int before = m.var(c.variable, offset);
        m.nes->buttonDown(c.pad, c.button);
        m.run(8);
        int after = m.var(c.variable, offset);
        m.nes->buttonUp(c.pad, c.button);
        EXPECT_EQ((after > before) - (after < before), c.direction) << before << " -> " << after;
        EXPECT_FALSE(m.nes->cpu->crash);
    }
}

TEST(GamePlayTest, RallyTakesTheSecondJoypadInTwoPlayerMode) {
    GameMachine m("rally");
    m.run(130);
    m.tap(Joypad::BUTTON_DOWN); // menu: 2 players
    EXPECT_EQ(m.var("mode"), 1);
    m.tap(Joypad::BUTTON_START);
    m.run(10);
    int before = m.var("p2y");
    m.nes->buttonDown(1, Joypad::BUTTON_UP);
    m.run(10);
    EXPECT_LT(m.var("p2y"), before) << "joypad 2 moves the right paddle";
}

// START in play pauses: what moves on its own stands still until START again.
TEST(GamePlayTest, StartPausesAndResumesPlay) {
    const std::pair<const char*, const char*> cases[] = {
        {"rally", "bx"},                               // the ball, once served
        {"stacker", "fall_timer"}, {"caverun", "cam"}, // the camera
        {"roadrush", "road"},      {"skyfire", "scroll"}, {"hiss", "timer"}, {"brickflip", "bx"}, // the ball
        {"picslide", "frames"},    {"echoes", "idle"}, // the wait for the player's notes
        {"pairup", "timer"},                           // the first look at the cards
    };
    for (const auto& [game, moving] : cases) {
        SCOPED_TRACE(game);
        GameMachine m(game);
        startGame(m);
        m.run(90);
        auto value = [&, moving = moving] { return m.var(moving) | m.var(moving, 1) << 8; };
        m.tap(Joypad::BUTTON_START, 2);
        int before = value();
        m.run(30);
        EXPECT_EQ(value(), before) << "paused";
        EXPECT_EQ(m.var("paused"), 1);
        m.tap(Joypad::BUTTON_START, 2);
        m.run(11);
        EXPECT_NE(value(), before) << "going again";
        EXPECT_EQ(m.var("paused"), 0);
    }
}

// A score at the top of its 16 bits holds there instead of wrapping round to zero.
TEST(GamePlayTest, ScoresHoldAtTheTopInsteadOfWrapping) {
    for (const char* name : {"caverun", "roadrush"}) {
        SCOPED_TRACE(name);
        GameMachine m(name);
        startGame(m);
        m.setVar("score", 0, 0xFD);
        m.setVar("score", 1, 0xFF);
        m.run(60);
        EXPECT_EQ(m.var("score") | m.var("score", 1) << 8, 0xFFFF);
    }
}

// Long random play: no crash, the game keeps making sound. (One test per game, so ctest can
// run them side by side.) OCTOPAD_GAME_SOAK_FRAMES sets a longer run (`make soak`).
class RandomPlayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomPlayTest, TenThousandFramesOfSeededRandomInputKeepRunning) {
    GameMachine m(GetParam());
    ASSERT_TRUE(m.loaded());
    int frames = 10000;
    if (const char* soak = std::getenv("OCTOPAD_GAME_SOAK_FRAMES"))
        frames = std::max(frames, std::atoi(soak));
    std::mt19937 rng(20261223);
    int sounding = 0;
    for (int f = 0; f < frames && !m.nes->cpu->crash; ++f) {
        if (f % 6 == 0) {
            for (int pad = 0; pad < 2; ++pad)
                for (int b = 0; b < 8; ++b) {
                    if (rng() % 4 == 0)
                        m.nes->buttonDown(pad, b);
                    else
                        m.nes->buttonUp(pad, b);
                }
        }
        bool s = m.frame();
        if (f >= frames - 1000) sounding += s ? 1 : 0;
    }
    EXPECT_FALSE(m.nes->cpu->crash) << "at frame " << m.frameCount;
    EXPECT_GT(m.nonBlackPixels(), 1000) << "still a picture";
    ASSERT_GT(m.samples, 0);
    EXPECT_GT(sounding, 500) << "sound in most of the last 1000 frames";
}

INSTANTIATE_TEST_SUITE_P(Games, RandomPlayTest, ::testing::ValuesIn(kGames));

// Stacker keeps its score table in battery RAM: a new best score survives a reset and a
// power-off (the battery RAM handed to a new machine); a damaged table starts afresh.
TEST(GamePlayTest, StackerBestScoreSurvivesResetAndPowerOffInBatteryRam) {
    GameMachine m("stacker");
    startGame(m);
    const int digits[6] = {0, 9, 8, 7, 6, 0};
    const std::vector<int32_t> best(digits, digits + 6);
    for (int i = 0; i < 6; ++i)
        m.setVar("score", i, digits[i]);
    // hard drops until the well is full
    for (int i = 0; i < 200 && m.var("state") != 4; ++i)
        m.tap(Joypad::BUTTON_UP, 3);
    ASSERT_EQ(m.var("state"), 4) << "game over";
    EXPECT_EQ(m.var("new_rank"), 0) << "the best score so far";
    auto table = [](GameMachine& g, int entry) {
        std::vector<int32_t> t;
        for (int i = 0; i < 6; ++i)
            t.push_back(g.var("hs_scores", entry * 6 + i));
        return t;
    };
    EXPECT_EQ(table(m, 0), best);
    EXPECT_EQ(table(m, 1), (std::vector<int32_t>{0, 1, 0, 0, 0, 0})) << "the old best is second";
    m.nes->reset();
    m.run(130);
    EXPECT_EQ(table(m, 0), best) << "kept and accepted after the reset";
    EXPECT_EQ(m.var("state"), 0);

    std::vector<uint8_t> battery = m.nes->getBatteryRam();
    ASSERT_EQ(battery.size(), octopad::NES::BATTERY_RAM_SIZE);
    GameMachine next("stacker");
    ASSERT_TRUE(next.nes->setBatteryRam(battery));
    next.run(130);
    EXPECT_EQ(table(next, 0), best) << "read back after a power-off";
    EXPECT_EQ(table(next, 1), (std::vector<int32_t>{0, 1, 0, 0, 0, 0}));

    battery[next.addressOf("hs_scores") - 0x6000 + 3] ^= 1; // one digit damaged
    GameMachine damaged("stacker");
    ASSERT_TRUE(damaged.nes->setBatteryRam(battery));
    damaged.run(130);
    EXPECT_EQ(table(damaged, 0), (std::vector<int32_t>{0, 1, 0, 0, 0, 0})) << "the table starts afresh";
    EXPECT_EQ(table(damaged, 4), (std::vector<int32_t>{0, 0, 0, 5, 0, 0}));
}

// Every other game keeps its best score in battery RAM (the toolkit's best.s): a finished
// game's score is the best, read back by a new machine given the battery RAM (a power cycle);
// a damaged record, or none, starts at 0. Rally's best is its longest rally.
TEST(GamePlayTest, EachGameKeepsItsBestScoreAcrossAPowerCycle) {
    const struct {
        const char* game;
        const char* scoreVar;                    // what becomes the best
        std::function<void(GameMachine&)> hurry; // each frame, towards the end
    } cases[] = {
        {"rally", "rally", [](GameMachine&) {}},   // the player misses the serve
        {"caverun", "score", [](GameMachine&) {}}, // the runner falls into the first pit
        {"roadrush", "score", [](GameMachine& m) { m.setVar("lives", 0, std::min(m.var("lives"), 1)); }},
        {"skyfire", "score", [](GameMachine& m) { m.setVar("lives", 0, std::min(m.var("lives"), 1)); }},
        {"hiss", "score", [](GameMachine&) {}}, // the snake runs into the right wall
        {"brickflip", "score",
         [](GameMachine& m) {
             m.setVar("lives", 0, std::min(m.var("lives"), 1));
             m.setVar("px", 0, m.var("bx") < 128 ? 208 : 16);
         }},
        {"picslide", "score", [](GameMachine& m) { m.setVar("time", 0, std::min(m.var("time"), 2)); }},
        {"echoes", "score", [](GameMachine& m) { m.setVar("lives", 0, std::min(m.var("lives"), 1)); }},
        {"pairup", "score", [](GameMachine& m) { m.setVar("time", 0, std::min(m.var("time"), 2)); }},
    };
    auto best = [](GameMachine& m) { return m.var("best") | m.var("best", 1) << 8; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        GameMachine m(c.game);
        ASSERT_TRUE(m.nes->rom->batteryRam) << "the header's battery flag";
        m.run(130);
        EXPECT_EQ(best(m), 0) << "no record yet";
        startGame(m);
        const bool wide = std::string(c.scoreVar) == "score";
        for (int f = 0; f < 6000 && best(m) == 0; ++f) {
            m.setVar(c.scoreVar, 0, wide ? 0x34 : 42);
            if (wide) m.setVar(c.scoreVar, 1, 0x12);
            c.hurry(m);
            m.run(1);
        }
        const int32_t kept = best(m);
        ASSERT_GE(kept, wide ? 0x1234 : 42) << "the finished game's score is the best";
        m.run(200);

        std::vector<uint8_t> battery = m.nes->getBatteryRam();
        GameMachine next(c.game);
        ASSERT_TRUE(next.nes->setBatteryRam(battery));
        next.run(130);
        EXPECT_EQ(best(next), kept) << "read back after a power cycle";
        EXPECT_EQ(next.var("state"), 0);

        battery[next.addressOf("best") - 0x6000] ^= 0x10; // one bit of the score damaged
        GameMachine damaged(c.game);
        ASSERT_TRUE(damaged.nes->setBatteryRam(battery));
        damaged.run(130);
        EXPECT_EQ(best(damaged), 0) << "a damaged record starts afresh";
        EXPECT_FALSE(m.nes->cpu->crash || next.nes->cpu->crash || damaged.nes->cpu->crash);
    }
}

// Picslide's lines after a solved picture come out whole: the solve spreads its updates over
// frames instead of queueing more than a vertical blank can copy.
TEST(GamePlayTest, PicslideShowsItsSolvedLinesWhole) {
    GameMachine m("picslide");
    startGame(m);
    for (int i = 0; i < 16; ++i)
        m.setVar("board", i, i);
    m.setVar("board", 14, 15);
    m.setVar("board", 15, 14);
    m.setVar("blank", 0, 14);
    m.tap(Joypad::BUTTON_LEFT);
    ASSERT_EQ(m.var("state"), 2) << "solved";
    EXPECT_EQ(m.screenText(22, 4, 25), "      WELL DONE!         ");
    EXPECT_EQ(m.screenText(24, 4, 25), "   NEXT PICTURE COMING   ");
    EXPECT_EQ(m.var("board", 15), 15) << "the missing piece is in";
}

// Skyfire: the scanline interrupt holds the score bar still while the playfield scrolls.
TEST(GamePlayTest, SkyfireScoreBarStaysStillOverTheScrollingField) {
    GameMachine m("skyfire");
    startGame(m);
    m.run(1);
    // (the line where the split happens may show either part; the bar is the lines after it)
    std::vector<uint32_t> bar = m.rows(218, 232), field = m.rows(40, 200);
    int scroll = m.var("scroll");
    for (int f = 0; f < 60; ++f) {
        m.run(1);
        SCOPED_TRACE(f);
        EXPECT_NE(m.var("scroll"), scroll);
        EXPECT_EQ(m.rows(218, 232), bar) << "score bar lines unchanged";
        EXPECT_NE(m.rows(40, 200), field) << "the playfield moved";
        scroll = m.var("scroll");
        field = m.rows(40, 200);
    }
    int lit = 0;
    for (uint32_t p : bar)
        lit += p != bar[0];
    EXPECT_GT(lit, 200) << "the bar shows its rule and text";
}

// Road Rush rolls its road by switching pattern banks: the pattern memory under the road
// tiles changes from frame to frame while the name table stays the same.
TEST(GamePlayTest, RoadRushSwitchesPatternBanks) {
    GameMachine m("roadrush");
    startGame(m);
    std::set<std::vector<int32_t>> patterns;
    std::set<int32_t> banks;
    for (int f = 0; f < 30; ++f) {
        m.run(1);
        const auto& v = m.nes->ppu->vram;
        patterns.insert(std::vector<int32_t>(v.begin() + 0x50, v.begin() + 0x60)); // road tile $05
        banks.insert(m.var("bank"));
    }
    EXPECT_EQ(banks.size(), 8u);
    EXPECT_EQ(patterns.size(), 8u) << "eight different road drawings were mapped in";
}

// Each bank draws the road two pixels further down, and the drawings repeat every 16 pixels:
// from one frame to the next the bank in view must step forward by less than half of the
// eight, or the road seems to stand or run backwards. Checked at the slowest and the top
// speed, with and without turbo, by which bank's drawing the PPU sees.
TEST(GamePlayTest, RoadRushRoadRunsForwardAtEverySpeed) {
    std::ifstream in(octopad::test::gameImagePath("roadrush"), std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(image.size(), 16u + 32768u + 8 * 8192u);
    for (int speed : {0x0200, 0x0300, 0x0400, 0x0500})
        for (bool turbo : {false, true}) {
            SCOPED_TRACE(speed);
            SCOPED_TRACE(turbo);
            GameMachine m("roadrush");
            startGame(m);
            auto shownBank = [&] {
                const auto& v = m.nes->ppu->vram;
                for (int b = 0; b < 8; ++b)
                    if (std::equal(v.begin() + 0x50, v.begin() + 0x60,
                                   image.begin() + 16 + 32768 + b * 8192 + 0x50))
                        return b;
                return -1;
            };
            if (turbo) m.nes->buttonDown(0, Joypad::BUTTON_A);
            int last = shownBank(), moved = 0;
            for (int f = 0; f < 40; ++f) {
                m.setVar("speed", 0, speed & 0xFF);
                m.setVar("speed", 1, speed >> 8);
                m.run(1);
                int now = shownBank();
                ASSERT_GE(now, 0);
                int step = (now - last) & 7;
                if (m.var("crash_t") == 0) {
                    EXPECT_TRUE(step >= 1 && step <= 3) << "frame " << f << ": " << step;
                }
                moved += step;
                last = now;
            }
            EXPECT_GT(moved, 20);
        }
}

// Cave Run has pattern RAM only: the game writes its tiles, and rewrites the gem while playing.
TEST(GamePlayTest, CaveRunFillsAndRewritesPatternRam) {
    GameMachine m("caverun");
    m.run(60);
    const auto& v = m.nes->ppu->vram;
    int written = 0;
    for (int a = 0x200; a < 0x600; ++a)
        written += v[a] != 0;
    EXPECT_GT(written, 300) << "the font is in pattern RAM";
    startGame(m);
    std::set<std::vector<int32_t>> gem;
    for (int f = 0; f < 40; ++f) {
        m.run(1);
        gem.insert(std::vector<int32_t>(v.begin() + 0x60, v.begin() + 0x70));
    }
    EXPECT_EQ(gem.size(), 2u) << "the gem's two frames";
}

// The program banks a 32 KiB-bank game has in view while it runs over some frames (each bank
// begins with its own number).
std::set<int32_t> banksSeen(GameMachine& m, int frames) {
    std::set<int32_t> seen;
    for (int f = 0; f < frames; ++f)
        m.frameWatching([&](int32_t) { seen.insert(m.nes->cpu->load(0x8000)); });
    return seen;
}

// The image's bytes of one program bank at a CPU address, for comparing with what was copied.
std::vector<int32_t> imageBytes(const std::string& game, int bank, int32_t address, int count) {
    std::ifstream in(octopad::test::gameImagePath(game), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 16 + bank * 0x8000 + (address - 0x8000);
    if (at + count > data.size()) return {};
    return {data.begin() + at, data.begin() + at + count};
}

// Brickflip: the title shows the first screen; each wall is built on the other screen, its
// layout copied from program bank 1.
TEST(GamePlayTest, BrickflipFlipsScreensAndCopiesWallsFromBankOne) {
    GameMachine m("brickflip");
    std::set<int32_t> seen = banksSeen(m, 130);
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1})) << "the art came from bank 1";
    EXPECT_EQ(m.nes->ppu->currentMirroring, octopad::Cartridge::SINGLESCREEN_MIRRORING);
    startGame(m);
    EXPECT_EQ(m.nes->ppu->currentMirroring, octopad::Cartridge::SINGLESCREEN_MIRRORING2)
        << "wall 1 on the second screen";
    EXPECT_EQ(m.var("level"), 1);
    // one brick left: the next one the ball knocks out clears the wall
    m.setVar("left", 0, 1);
    m.tap(Joypad::BUTTON_A);
    for (int f = 0; f < 1500 && m.var("level") == 1; ++f) {
        m.setVar("lives", 0, 3);
        m.setVar("px", 0, std::clamp(m.var("bx") - 14, 16, 208)); // the paddle follows the ball
        m.run(1);
    }
    ASSERT_EQ(m.var("level"), 2) << "the wall was cleared";
    m.run(10);
    EXPECT_EQ(m.nes->ppu->currentMirroring, octopad::Cartridge::SINGLESCREEN_MIRRORING)
        << "wall 2 on the first screen";
    std::vector<int32_t> bricks;
    for (int i = 0; i < 112; ++i)
        bricks.push_back(m.var("bricks", i));
    EXPECT_EQ(bricks, imageBytes("brickflip", 1, m.addressOf("levels") + 256, 112)) << "wall 2's layout";
    EXPECT_FALSE(m.nes->cpu->crash);
}

// Picslide: the font comes from program bank 1 into pattern RAM; each round draws its own
// picture there, and solving the puzzle brings the next.
TEST(GamePlayTest, PicslideDrawsEachRoundsPictureIntoPatternRam) {
    GameMachine m("picslide");
    std::set<int32_t> seen = banksSeen(m, 130);
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
    const auto& v = m.nes->ppu->vram;
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 0x200, v.begin() + 0x600),
              imageBytes("picslide", 1, m.addressOf("art") + 0x200, 0x400))
        << "the font";
    startGame(m);
    std::vector<int32_t> first(v.begin() + 0x600, v.begin() + 0xF00);
    EXPECT_GT(std::count_if(first.begin(), first.end(), [](int32_t b) { return b != 0; }), 1000)
        << "a picture";
    EXPECT_EQ(m.var("blank"), 15) << "the gap starts in the corner";
    // one move from whole: the gap left of its corner
    for (int i = 0; i < 16; ++i)
        m.setVar("board", i, i);
    m.setVar("board", 14, 15);
    m.setVar("board", 15, 14);
    m.setVar("blank", 0, 14);
    m.tap(Joypad::BUTTON_LEFT);
    EXPECT_EQ(m.var("state"), 2) << "solved";
    EXPECT_GT(m.var("score"), 0);
    m.run(170);
    EXPECT_EQ(m.var("round"), 2);
    EXPECT_EQ(m.var("state"), 1) << "playing the next picture";
    std::vector<int32_t> second(v.begin() + 0x600, v.begin() + 0xF00);
    EXPECT_NE(second, first) << "another picture in pattern RAM";
    EXPECT_FALSE(m.nes->cpu->crash);
}

// Echoes: the screen comes from program bank 1; the pads' ripples pulse by switching pattern
// banks; playing the tune back right lengthens it, a wrong note costs a life.
TEST(GamePlayTest, EchoesPlaysBackTunesAndPulsesPatternBanks) {
    GameMachine m("echoes");
    EXPECT_EQ(banksSeen(m, 130), (std::set<int32_t>{0, 1}));
    const auto& v = m.nes->ppu->vram;
    std::set<std::vector<int32_t>> ripples;
    for (int f = 0; f < 40; ++f) {
        m.run(1);
        ripples.insert(std::vector<int32_t>(v.begin() + 0x50, v.begin() + 0x60)); // pad middle tile $05
    }
    EXPECT_EQ(ripples.size(), 4u) << "four pattern banks in turn";
    startGame(m);
    const int32_t buttons[4] = {Joypad::BUTTON_UP, Joypad::BUTTON_LEFT, Joypad::BUTTON_RIGHT,
                                Joypad::BUTTON_DOWN};
    auto awaitTurn = [&] {
        for (int f = 0; f < 600 && m.var("state") != 2; ++f)
            m.run(1);
        ASSERT_EQ(m.var("state"), 2) << "the player's turn";
    };
    awaitTurn();
    EXPECT_EQ(m.var("seq_len"), 1);
    m.tap(buttons[m.var("seq") & 3]);
    EXPECT_EQ(m.var("seq_len"), 2) << "one note longer";
    EXPECT_EQ(m.var("score"), 10);
    EXPECT_EQ(m.var("lives"), 3);
    awaitTurn();
    m.tap(buttons[(m.var("seq") + 1) & 3]);
    EXPECT_EQ(m.var("lives"), 2) << "a wrong note";
    EXPECT_EQ(m.var("seq_len"), 2) << "the same tune again";
    EXPECT_FALSE(m.nes->cpu->crash);
}

// Pairup: the title layout comes from program bank 1; finding the last pair deals the next
// round from the next pattern bank, a deck of other faces.
TEST(GamePlayTest, PairupDealsEachRoundFromTheNextPatternBank) {
    GameMachine m("pairup");
    EXPECT_EQ(banksSeen(m, 130), (std::set<int32_t>{0, 1}));
    startGame(m);
    for (int f = 0; f < 600 && m.var("state") != 3; ++f)
        m.run(1);
    ASSERT_EQ(m.var("state"), 3) << "the cards are face down, the player's turn";
    const auto& v = m.nes->ppu->vram;
    std::vector<int32_t> deck1(v.begin() + 0x800, v.begin() + 0x980); // the six faces, tiles $80-$97
    // two cards with the same face are left; the rest are found
    for (int i = 0; i < 24; ++i)
        m.setVar("cstate", i, i < 2 ? 0 : 2);
    m.setVar("face", 0, 5);
    m.setVar("face", 1, 5);
    m.setVar("pairs", 0, 11);
    m.tap(Joypad::BUTTON_A);
    m.tap(Joypad::BUTTON_RIGHT);
    EXPECT_EQ(m.var("cur"), 1);
    m.tap(Joypad::BUTTON_A);
    EXPECT_EQ(m.var("pairs"), 12);
    EXPECT_EQ(m.var("state"), 4) << "all pairs found";
    EXPECT_GT(m.var("score"), 0);
    m.run(130);
    EXPECT_EQ(m.var("round"), 2);
    std::vector<int32_t> deck2(v.begin() + 0x800, v.begin() + 0x980);
    EXPECT_NE(deck2, deck1) << "another deck of faces";
    EXPECT_FALSE(m.nes->cpu->crash);
}

// Part two's games end: the game-over screen, START back to the title, START plays again.
TEST(GamePlayTest, PartTwoGamesEndAndStartAgain) {
    const struct {
        const char* game;
        int over;                                // the game-over state
        std::function<void(GameMachine&)> hurry; // each frame, towards the end
    } cases[] = {
        {"hiss", 2, [](GameMachine&) {}}, // the snake runs into the right wall
        {"brickflip", 3,
         [](GameMachine& m) {
             m.setVar("lives", 0, std::min(m.var("lives"), 1));
             m.setVar("px", 0, m.var("bx") < 128 ? 208 : 16); // the paddle keeps away from the ball
         }},
        {"picslide", 3, [](GameMachine& m) { m.setVar("time", 0, std::min(m.var("time"), 2)); }},
        {"echoes", 4,
         [](GameMachine& m) { m.setVar("lives", 0, std::min(m.var("lives"), 1)); }}, // waits too long
        {"pairup", 5, [](GameMachine& m) { m.setVar("time", 0, std::min(m.var("time"), 2)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        GameMachine m(c.game);
        startGame(m);
        for (int f = 0; f < 1500 && m.var("state") != c.over; ++f) {
            c.hurry(m);
            m.run(1);
        }
        ASSERT_EQ(m.var("state"), c.over) << "game over";
        m.run(100);
        m.tap(Joypad::BUTTON_START);
        m.run(10);
        EXPECT_EQ(m.var("state"), 0) << "back on the title";
        m.tap(Joypad::BUTTON_START);
        m.run(10);
        EXPECT_NE(m.var("state"), 0) << "a new game";
        EXPECT_FALSE(m.nes->cpu->crash);
    }
}

// The 32 KiB-bank games end every bank with the same reset stub, so they start whichever
// program bank the board shows at power-on: here bank 1 is switched in before the reset.
TEST(GamePlayTest, BankedGamesStartFromTheirSecondProgramBank) {
    const struct {
        const char* game;
        int32_t bank1; // register value of program bank 1
    } cases[] = {{"brickflip", 1}, {"picslide", 1}, {"echoes", 0x10}, {"pairup", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        GameMachine m(c.game);
        // the 0-255 table at $FE00 is in every bank, so the write meets the same value
        m.nes->cpu->write(0xFE00 + c.bank1, c.bank1);
        ASSERT_EQ(m.nes->cpu->load(0x8000), 1) << "bank 1 in view";
        m.nes->cpu->requestIrq(octopad::Cpu::IRQ_RESET);
        m.run(120);
        EXPECT_FALSE(m.nes->cpu->crash);
        EXPECT_EQ(m.var("state"), 0);
        EXPECT_GT(m.nonBlackPixels(), 3000) << "the title";
    }
}

// Hiss's segments live in a 256-entry ring: a snake of 250 stops growing instead of running
// its head into its own tail in the ring.
TEST(GamePlayTest, HissStopsGrowingAtTheRingsSize) {
    GameMachine m("hiss");
    startGame(m);
    m.run(30);
    m.setVar("tail", 0, (m.var("head") - 249) & 0xFF); // a snake of 249 (the rest of its ring unused)
    m.setVar("grow", 0, 100);
    m.run(40);
    EXPECT_EQ(m.var("grow"), 0);
    EXPECT_LE((m.var("head") - m.var("tail")) & 0xFF, 250);
    EXPECT_FALSE(m.nes->cpu->crash);
}

// Hiss keeps all its code in the last 8 KiB program page, the one an MMC5 board maps at
// $E000 from power-on: no instruction runs below $E000 outside RAM, in play and on the title.
TEST(GamePlayTest, HissRunsOnlyFromTheLastProgramPage) {
    GameMachine m("hiss");
    std::mt19937 rng(5);
    int32_t lowest = 0xFFFF, executed = 0;
    auto watch = [&](int32_t pc) {
        ++executed;
        if (pc >= 0x0800) lowest = std::min(lowest, pc);
    };
    for (int f = 0; f < 1500; ++f) {
        if (f % 8 == 0)
            for (int b = 0; b < 8; ++b) {
                if (rng() % 3 == 0)
                    m.nes->buttonDown(0, b);
                else
                    m.nes->buttonUp(0, b);
            }
        m.frameWatching(watch);
    }
    EXPECT_FALSE(m.nes->cpu->crash);
    EXPECT_GT(executed, 1000000);
    EXPECT_GE(lowest, 0xE000);
    EXPECT_NE(m.var("level"), 0) << "a game was played";
}

} // namespace
