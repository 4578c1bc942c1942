// The rewind ring: stepping back shows the earlier frames' pictures one by one without sound,
// and play from where it stopped is the straight run's from that frame; the ring keeps to its
// bounds of frames and bytes.
#include "emulator/snapshot/RewindRing.h"
#include "emulator/NES.h"
#include "emulator/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace octopad {
namespace {

namespace fs = std::filesystem;
using test::ScriptedPlayer;

struct Game {
    const char* name;
    fs::path folder;
    const char* file;
};

void PrintTo(const Game& g, std::ostream* os) {
    *os << (g.folder / g.file).string();
}

class RewindRingTest : public ::testing::TestWithParam<Game> {};

// Plays frames with the script, keeping each frame's picture and sound hashes.
struct FrameHashes {
    std::vector<uint64_t> pictures, sounds; // by the frame number that played them (from 1)
};

void playRecording(ScriptedPlayer& p, int frames, FrameHashes& run, RewindRing* ring) {
    for (int i = 0; i < frames; ++i) {
        p.applyScript();
        const auto buttons = p.nes->heldButtons();
        p.sound = test::FNV_START;
        p.nes->frame(false);
        ++p.frame;
        run.pictures.resize(p.frame + 1);
        run.sounds.resize(p.frame + 1);
        run.pictures[p.frame] = p.picture;
        run.sounds[p.frame] = p.sound;
        if (ring) {
            ASSERT_TRUE(ring->record(*p.nes, buttons));
        }
    }
}

TEST_P(RewindRingTest, RewoundPlayIsTheStraightRunFromThatFrame) {
    const Game& g = GetParam();
    if (!fs::exists(g.folder / g.file)) GTEST_SKIP() << (g.folder / g.file).string() << " not found";

    ScriptedPlayer straight(g.folder);
    straight.nes->loadROM(g.file);
    FrameHashes s;
    playRecording(straight, 400, s, nullptr);

    ScriptedPlayer p(g.folder);
    p.nes->loadROM(g.file);
    RewindRing ring(3600);
    ASSERT_TRUE(ring.record(*p.nes, p.nes->heldButtons()));
    FrameHashes r;
    playRecording(p, 300, r, &ring);
    ASSERT_TRUE(std::equal(r.pictures.begin(), r.pictures.end(), s.pictures.begin()))
        << "recording changed the run";
    ASSERT_EQ(ring.frames(), 301);

    // 120 steps back: each shows the picture of the frame before, and no sound.
    for (int k = 1; k <= 120; ++k) {
        const int pictures = p.pictures;
        p.sound = test::FNV_START;
        ASSERT_TRUE(ring.stepBack(*p.nes)) << "step " << k;
        ASSERT_EQ(p.pictures, pictures + 1);
        EXPECT_EQ(p.picture, s.pictures[300 - k]) << "step " << k << " shows another picture";
        EXPECT_EQ(p.sound, test::FNV_START) << "step " << k << " made sound";
    }
    EXPECT_EQ(ring.frames(), 181);

    // Play goes on from frame 180 with the same input: the straight run's frames 181 on.
    p.frame = 180;
    FrameHashes again;
    playRecording(p, 220, again, &ring);
    for (int f = 181; f <= 400; ++f) {
        ASSERT_EQ(again.pictures[f], s.pictures[f]) << "picture of frame " << f;
        ASSERT_EQ(again.sounds[f], s.sounds[f]) << "sound of frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Games, RewindRingTest,
    ::testing::Values(Game{"rally", fs::path(OCTOPAD_BINARY_DIR) / "resources", "rally.nes"},
                      Game{"picslide", fs::path(OCTOPAD_BINARY_DIR) / "resources", "picslide.nes"},
                      Game{"smwstomp", fs::path(OCTOPAD_SHARED_ROMS) / "stomper", "smwstomp.nes"},
                      Game{"nes15", fs::path(OCTOPAD_SHARED_ROMS) / "nes15-1.0.0", "nes15-NTSC.nes"}),
    [](const auto& aInfo) { return std::string(aInfo.param.name); });

TEST(RewindRingBounds, TheOldestStatesGoAndTheFirstCannotBeSteppedPast) {
    const fs::path folder = fs::path(OCTOPAD_SHARED_ROMS) / "nes15-1.0.0";
    if (!fs::exists(folder / "nes15-NTSC.nes")) GTEST_SKIP() << "public ROMs not found";
    ScriptedPlayer p(folder);
    p.nes->loadROM("nes15-NTSC.nes");
    // 40 frames at most; and a bound of bytes so small that the states' bytes bound the other
    // ring first: 16 KB of block beside its buffers, for differences of a hundred bytes or more.
    const size_t SMALL = RewindRing(5000, 0).memoryBytes() + 12 * 1024;
    RewindRing frames(40);
    RewindRing bytes(5000, SMALL);
    ASSERT_EQ(bytes.memoryBytes(), SMALL);
    for (int f = 0; f < 700; ++f) {
        p.play(1);
        ASSERT_TRUE(frames.record(*p.nes, p.nes->heldButtons()));
        ASSERT_TRUE(bytes.record(*p.nes, p.nes->heldButtons()));
        ASSERT_LE(frames.frames(), 40);
        ASSERT_LE(bytes.memoryBytes(), SMALL);
        ASSERT_LE(bytes.usedBytes(), bytes.memoryBytes());
    }
    EXPECT_LT(bytes.frames(), 700) << "the byte bound never took a state";
    EXPECT_GT(bytes.frames(), 20);
    // A state every second frame: the oldest frame kept is 39 or 40 back.
    const int kept = frames.frames();
    EXPECT_GE(kept, 39);
    EXPECT_LE(kept, 40);
    EXPECT_LE(frames.states(), 21);
    int steps = 0;
    while (frames.stepBack(*p.nes))
        ++steps;
    EXPECT_EQ(steps, kept - 2); // the last step shows the frame after the oldest state
    EXPECT_EQ(frames.frames(), 2);
    EXPECT_FALSE(frames.stepBack(*p.nes));
    frames.clear();
    EXPECT_EQ(frames.frames(), 0);
    EXPECT_FALSE(frames.stepBack(*p.nes));
}

// The soak: 36,000 frames (ten minutes) recorded with the default bound; the ring's memory stays
// under it and the frames under their count. Outside the default run: `make soak-rewind`.
TEST(RewindRingSoak, MemoryStaysUnderItsBoundOverLongPlay) {
    const char* env = std::getenv("OCTOPAD_REWIND_SOAK_FRAMES");
    if (env == nullptr) GTEST_SKIP() << "set OCTOPAD_REWIND_SOAK_FRAMES (make soak-rewind)";
    const int total = std::max(1, std::atoi(env));
    const fs::path folder = fs::path(OCTOPAD_BINARY_DIR) / "resources";
    for (const char* game : {"rally", "picslide"}) {
        if (!fs::exists(folder / (std::string(game) + ".nes"))) GTEST_SKIP() << "built-in games not built";
        ScriptedPlayer p(folder);
        p.nes->loadROM(std::string(game) + ".nes");
        RewindRing ring(60 * 60, RewindRing::boundFor(60 * 60)); // 60 s, as the app has it
        size_t most = 0;
        for (int f = 0; f < total; ++f) {
            p.play(1);
            ASSERT_TRUE(ring.record(*p.nes, p.nes->heldButtons()));
            most = std::max(most, ring.usedBytes());
            ASSERT_LE(ring.memoryBytes(), RewindRing::boundFor(60 * 60));
            ASSERT_LE(ring.frames(), 3600);
        }
        most = std::max<size_t>(most, 1);
        std::printf(
            "%s: %d frames, %d kept in %d states, block in use at most %zu bytes (%.1f per state), ring %zu "
            "bytes in all, bound %zu\n",
            game, total, ring.frames(), ring.states(), most, static_cast<double>(most) / ring.states(),
            ring.memoryBytes(), RewindRing::MAX_BYTES);
    }
}

} // namespace
} // namespace octopad
