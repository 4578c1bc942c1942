// Rewind and run-ahead in the headless application with a built game: rewind held by the
// keyboard, a controller's left trigger or the keypad's REW button shows the frames before one a
// tick and play goes on from there; the setting switches it off; run-ahead runs the set frames
// ahead each tick without counting them as played.
#include "AppDriver.h"

#include "app/screens/PlayScreen.h"
#include "emulator/NES.h"
#include "emulator/snapshot/RewindRing.h"
#include "engine/KeyEvent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

void OpenGame(AppDriver& aApp, const std::string& aGame) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    if (engine::Object* ask = aApp.Find("ResumeDialog"); ask != nullptr && ask->IsActiveInHierarchy()) {
        ASSERT_TRUE(aApp.Tap("LoadButton"));
    }
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
}

} // namespace

TEST(RewindTest, HeldRewindShowsEarlierFramesAndPlayGoesOnFromThere) {
    NEED_BUILT_GAME(game);
    enum class Way { Keyboard, Controller, Keypad };
    for (const Way way : {Way::Keyboard, Way::Controller, Way::Keypad}) {
        SCOPED_TRACE(way == Way::Keyboard     ? "Backspace"
                     : way == Way::Controller ? "left trigger"
                                              : "keypad REW");
        AppDriver app(540, 960);
        if (way == Way::Controller)
            app.driver.ConnectController("03000000de280000ff11000001000000", "Test pad");
        OpenGame(app, game);
        PlayScreen* play = app.Play();
        ASSERT_NE(play->Rewind(), nullptr) << "rewind is on by default";
        // Pictures of the last ticks, one a tick.
        std::vector<std::vector<uint32_t>> shown;
        for (int i = 0; i < 150; ++i) {
            app.driver.Step(1);
            shown.push_back(app.Picture());
        }
        const int kept = play->Rewind()->frames();
        const int64_t played = play->FrameCount();
        EXPECT_GE(kept, 150);

        // The keypad shown (the drag pad's or the arrows') has its REW button.
        const std::string button =
            app.Find("RewindButton") != nullptr && app.Find("RewindButton")->IsActiveInHierarchy()
                ? "RewindButton"
                : "ButtonRewind";
        auto hold = [&](bool aDown) {
            if (way == Way::Keyboard)
                app.driver.Key(engine::Key::Backspace, aDown);
            else if (way == Way::Controller)
                app.driver.Key(engine::Key::PadLeftTrigger, aDown, 0);
            else if (aDown)
                app.driver.Down(app.CenterOf(button));
            else
                app.driver.Up(app.CenterOf(button));
        };
        hold(true); // (a key event runs a frame of the loop as it arrives)
        app.driver.Step(1);
        EXPECT_TRUE(play->Rewinding());
        for (int i = 0; i < 40; ++i) {
            app.driver.Step(1);
            // n steps back show the picture shown n ticks before the last one played.
            const int steps = kept - play->Rewind()->frames();
            ASSERT_GT(steps, 0);
            EXPECT_TRUE(app.Picture() == shown[shown.size() - 1 - size_t(steps)]) << steps << " steps back";
        }
        EXPECT_EQ(play->FrameCount(), played) << "rewound frames count as played";
        EXPECT_GE(kept - play->Rewind()->frames(), 40);
        hold(false);
        EXPECT_FALSE(play->Rewinding());
        const int back = play->Rewind()->frames();
        const int64_t resumed = play->FrameCount();
        app.driver.Step(20);
        EXPECT_EQ(play->FrameCount(), resumed + 20) << "play goes on after the rewind";
        EXPECT_EQ(play->Rewind()->frames(), back + 20);
    }
}

TEST(RewindTest, RewindOffKeepsNoStatesAndTheKeyDoesNothing) {
    NEED_BUILT_GAME(game);
    AppDriver app(540, 960);
    app.app->App().GetPrefs().SetInt("rewindSeconds", 0);
    OpenGame(app, game);
    PlayScreen* play = app.Play();
    EXPECT_EQ(play->Rewind(), nullptr);
    const int64_t played = play->FrameCount();
    app.driver.Key(engine::Key::Backspace, true);
    app.driver.Step(10);
    EXPECT_FALSE(play->Rewinding());
    EXPECT_GE(play->FrameCount(), played + 10) << "the game goes on";
    app.driver.Key(engine::Key::Backspace, false);
    EXPECT_EQ(play->Rewind(), nullptr);
}
