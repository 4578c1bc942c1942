// Pictures of every screen in portrait and landscape, for looking at them: set
// OCTOPAD_SCREENSHOTS to a folder and run this suite (skipped otherwise).
#include "AppDriver.h"

#include "app/GameName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace octopad::app::test;

TEST(ScreenshotTest, EveryScreenPortraitAndLandscape) {
    const char* folder = std::getenv("OCTOPAD_SCREENSHOTS");
    if (folder == nullptr || *folder == 0) GTEST_SKIP() << "set OCTOPAD_SCREENSHOTS=<folder> to write the pictures";
    std::string game;
    for (const std::string& name : octopad::app::GameName::AllGames())
        if (HaveGame(name) && std::filesystem::exists(ResourcesDir() + "/" + name + "_thumb.png")) {
            game = name;
            break;
        }
    if (game.empty()) GTEST_SKIP() << "no built game with a thumbnail";
    std::filesystem::create_directories(folder);
    for (auto [w, h, tag] : {std::tuple{540, 960, "portrait"}, std::tuple{960, 540, "landscape"}}) {
        AppDriver app(w, h);
        auto shot = [&](const std::string& aName) {
            app.driver.Step(2);
            EXPECT_TRUE(app.driver.SaveScreenshot(std::string(folder) + "/" + tag + "-" + aName + ".png"));
        };
        shot("1-list");
        ASSERT_TRUE(app.Tap("SettingButton"));
        shot("2-settings");
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("LoadSaveButton"));
        shot("3-slots-empty");
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("Game_" + game));
        app.RunFor(2.0);
        shot("4-play");
        app.driver.Down(app.CenterOf("ButtonA"));
        app.driver.Down(app.CenterOf("DragButtonLeft") + octopad::engine::Vec2(40, -40), 1);
        shot("5-play-pressed");
        app.driver.Up(app.CenterOf("ButtonA"));
        app.driver.Up(app.CenterOf("DragButtonLeft"), 1);
        ASSERT_TRUE(app.Tap("Func3Button"));
        ASSERT_TRUE(app.Tap("Slot2"));
        app.RunUntil([&] { return app.Play()->IsRunning() && !app.Play()->TaskBusy(); });
        app.RunFor(0.5);
        shot("6-play-saved-message");
        ASSERT_TRUE(app.Tap("Func3Button"));
        shot("7-slots");
        ASSERT_TRUE(app.Tap("Slot2"));
        shot("8-slot-dialog");
        ASSERT_TRUE(app.Tap("CancelButton"));
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("Func1Button"));
        shot("9-list-stacked");
    }
}
