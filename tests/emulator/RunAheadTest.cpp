// Run-ahead: with a scripted press, the first picture that shows it comes one frame sooner with
// one frame run ahead than without (two with two, where the game takes two frames to show it); the pictures
// are otherwise the same ones one frame on; the sound is the real frames' alone; frames run ahead reach no
// other callback and leave the joypads' taps alone.
#include "emulator/RunAhead.h"
#include "emulator/NES.h"
#include "emulator/ScriptedPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace octopad {
namespace {

namespace fs = std::filesystem;
using test::FNV_START;
using test::ScriptedPlayer;

constexpr int FRAMES = 160;
constexpr int PRESS = 100;   // the button goes down before this frame
constexpr int RELEASE = 130; // and up before this one

struct Shown {
    std::vector<uint64_t> pictures; // by tick
    uint64_t sound = FNV_START;
    int statusTexts = 0;
    int batteryWrites = 0;
};

Shown play(const fs::path& folder, const char* file, int ahead, bool press,
           int32_t button = Joypad::BUTTON_UP) {
    ScriptedPlayer p(folder);
    Shown s;
    p.opts->onStatusUpdate = [&](const std::string&) { ++s.statusTexts; };
    p.opts->onBatteryRamWrite = [&](int32_t, int32_t) { ++s.batteryWrites; };
    p.nes = std::make_unique<NES>(p.opts);
    p.nes->loadROM(file);
    s.statusTexts = 0;
    RunAhead runAhead;
    for (int t = 0; t < FRAMES; ++t) {
        if (press && t == PRESS) p.nes->buttonDown(0, button);
        if (press && t == RELEASE) p.nes->buttonUp(0, button);
        const int before = p.pictures;
        runAhead.frame(*p.nes, ahead, false);
        EXPECT_EQ(p.pictures, before + 1) << "one picture a tick";
        s.pictures.push_back(p.picture);
    }
    s.sound = p.sound;
    return s;
}

// The first tick whose picture differs from the run without the press.
int firstShowing(const Shown& aPressed, const Shown& aPlain) {
    for (size_t t = 0; t < aPressed.pictures.size(); ++t)
        if (aPressed.pictures[t] != aPlain.pictures[t]) return static_cast<int>(t);
    return -1;
}

struct PressCase {
    fs::path folder;
    const char* file;
    int32_t button;
};

TEST(RunAheadTest, APressShowsOneFrameSoonerPerFrameRunAhead) {
    // The tutorial's sprite moves up; Rally's title goes on with START.
    for (const PressCase& c :
         {PressCase{fs::path(OCTOPAD_SHARED_ROMS) / "tutor", "tutor.nes", Joypad::BUTTON_UP},
          PressCase{fs::path(OCTOPAD_BINARY_DIR) / "resources", "rally.nes", Joypad::BUTTON_START}}) {
        SCOPED_TRACE(c.file);
        if (!fs::exists(c.folder / c.file)) {
            std::printf("%s not found: skipped\n", (c.folder / c.file).c_str());
            continue;
        }
        const Shown plain0 = play(c.folder, c.file, 0, false, c.button);
        const Shown pressed0 = play(c.folder, c.file, 0, true, c.button);
        const int shows0 = firstShowing(pressed0, plain0);
        ASSERT_GE(shows0, PRESS) << "the press never shows";
        for (int ahead : {1, 2}) {
            SCOPED_TRACE(ahead);
            const Shown plain = play(c.folder, c.file, ahead, false, c.button);
            const Shown pressed = play(c.folder, c.file, ahead, true, c.button);
            // Sooner by the frames run ahead, but never sooner than the frame that read the press
            // (run-ahead hides the game's own lag, no more).
            EXPECT_EQ(firstShowing(pressed, plain), shows0 - std::min(ahead, shows0 - PRESS));
            // The same pictures, `ahead` frames on; only the ticks whose frames ahead played the
            // buttons before a change (the press, the release) may differ.
            for (int t = 0; t + ahead < FRAMES; ++t) {
                const bool change =
                    (t >= PRESS - ahead && t < PRESS) || (t >= RELEASE - ahead && t < RELEASE);
                if (change) continue;
                EXPECT_EQ(pressed.pictures[size_t(t)], pressed0.pictures[size_t(t + ahead)]) << "tick " << t;
            }
            // The sound is the real frames' alone: the same as without run-ahead.
            EXPECT_EQ(pressed.sound, pressed0.sound);
            EXPECT_EQ(pressed.statusTexts, pressed0.statusTexts);
        }
    }
}

TEST(RunAheadTest, FramesAheadReachNoCallbackButThePictureAndLeaveTapsAlone) {
    // A game that writes its battery RAM as it plays, and a tap shorter than a frame.
    const fs::path folder = fs::path(OCTOPAD_BINARY_DIR) / "resources";
    if (!fs::exists(folder / "picslide.nes")) GTEST_SKIP() << "built-in games not built";
    const Shown plain = play(folder, "picslide.nes", 0, true);
    const Shown ahead = play(folder, "picslide.nes", 2, true);
    EXPECT_EQ(ahead.batteryWrites, plain.batteryWrites) << "frames run ahead wrote battery RAM";
    EXPECT_EQ(ahead.sound, plain.sound);
}

TEST(RunAheadTest, FramesAheadLeaveTheJoypadsTapsToTheRealFrames) {
    // A tap (down and up before a frame) soon after the start, while the game may not read its
    // joypad every frame yet: the real frames must see it as they would without run-ahead.
    const fs::path folder = fs::path(OCTOPAD_SHARED_ROMS) / "tutor";
    if (!fs::exists(folder / "tutor.nes")) GTEST_SKIP() << "public ROMs not found";
    for (int at = 0; at < 12; ++at) {
        SCOPED_TRACE(at);
        ScriptedPlayer p(folder), q(folder);
        p.nes->loadROM("tutor.nes");
        q.nes->loadROM("tutor.nes");
        RunAhead runAhead;
        for (int t = 0; t < 40; ++t) {
            if (t == at) {
                for (ScriptedPlayer* m : {&p, &q}) {
                    m->nes->buttonDown(0, Joypad::BUTTON_UP);
                    m->nes->buttonUp(0, Joypad::BUTTON_UP);
                }
            }
            runAhead.frame(*p.nes, 2, false);
            q.nes->frame(false);
        }
        // Both show frame 41 of the same play by now (p two frames ahead of its own state).
        runAhead.frame(*p.nes, 0, false);
        q.nes->frame(false);
        EXPECT_EQ(p.picture, q.picture) << "the tap went another way with frames run ahead";
    }
}

} // namespace
} // namespace octopad
