// Input through the application as a player gives it: short taps reach the game, a finger
// sliding over the arrow keypad moves to the arrow it is on.
#include "AppDriver.h"

#include "app/screens/PlayScreen.h"
#include "emulator/NES.h"
#include "emulator/cpu/Cpu.h"
#include "engine/KeyEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

// A built game's variable address from the label file ld65 writes (-1: none).
int32_t LabelOf(const std::string& aGame, const std::string& aLabel) {
    std::ifstream in(std::string(OCTOPAD_BINARY_DIR) + "/games/" + aGame + "/" + aGame + ".labels");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string al, address, label;
        if (s >> al >> address >> label && label == "." + aLabel)
            return int32_t(std::stoul(address, nullptr, 16));
    }
    return -1;
}

void OpenGame(AppDriver& aApp, const std::string& aGame) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
    ASSERT_TRUE(aApp.RunFrames(40)) << "the title reads the joypad";
}

// A 2 ms tap of START (key, on-screen button) falls between two frames: it still starts Rally.
TEST(InputFlowTest, ATwoMillisecondTapReachesTheGame) {
    NEED_BUILT_GAME(first);
    ASSERT_TRUE(HaveGame("rally"));
    const int32_t state = LabelOf("rally", "state");
    ASSERT_GE(state, 0) << "rally's label file";
    for (const bool onScreen : {false, true}) {
        SCOPED_TRACE(onScreen ? "the START button" : "the Enter key");
        AppDriver app;
        OpenGame(app, "rally");
        ASSERT_EQ(app.Play()->Machine()->cpu->load(state), 0) << "on the title";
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
        EXPECT_TRUE(app.RunUntil([&] { return app.Play()->Machine()->cpu->load(state) != 0; }, 3.0))
            << "the tap left the title";
    }
}

} // namespace
