// Input through the application as a player gives it: short taps reach the game, a finger
// sliding over the arrow keypad moves to the arrow it is on.
#include "AppDriver.h"

#include "app/screens/PlayScreen.h"
#include "engine/KeyEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

void OpenGame(AppDriver& aApp, const std::string& aGame) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
    ASSERT_TRUE(aApp.RunFrames(40)) << "the title reads the joypad";
}

// Red pixels of Rally's logo band (lines 40-79, right of the paddles): hundreds on the title,
// none on the court.
int LogoPixels(const std::vector<uint32_t>& aPicture) {
    int n = 0;
    for (size_t y = 40; y < 80 && aPicture.size() >= 256 * 240; ++y)
        for (size_t x = 40; x < 216; ++x) {
            const uint32_t p = aPicture[y * 256 + x];
            n += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) < 160 && (p & 0xFF) < 100;
        }
    return n;
}

// A 2 ms tap of START (key, on-screen button) falls between two frames: it still starts Rally.
// (Seen in the picture, which the loop thread hands over under a lock: the title's logo gives
// way to the court.)
TEST(InputFlowTest, ATwoMillisecondTapReachesTheGame) {
    NEED_BUILT_GAME(first);
    ASSERT_TRUE(HaveGame("rally"));
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "the START button" : "the Enter key");
        AppDriver app;
        OpenGame(app, "rally");
        ASSERT_GT(LogoPixels(app.Picture()), 300) << "on the title";
        if (onScreen) {
            app.driver.Down(app.CenterOf("StartButton"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            app.driver.Up(app.CenterOf("StartButton"));
        } else {
            app.driver.Key(engine::Key::Enter, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            app.driver.Key(engine::Key::Enter, false);
        }
        app.driver.Step(1);
        EXPECT_TRUE(app.RunUntil([&] { return LogoPixels(app.Picture()) == 0; }, 3.0))
            << "the tap left the title";
    }
}

} // namespace
