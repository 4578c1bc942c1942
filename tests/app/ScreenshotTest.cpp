// Pictures of every screen in portrait and landscape, for looking at them: written to
// <build>/screenshots, or to the folder OCTOPAD_SCREENSHOTS names.
#include "AppDriver.h"

#include "app/BuiltInGames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace octopad::app::test;

// One application per window shape is walked through the screens by taps and keys, with a picture
// at each stop. The steps build on each other: a tap needs the screen that the step before left
// open, and the save made into slot 2 is later copied and tapped again, so a step can't be moved
// alone.
TEST(ScreenshotTest, EveryScreenPortraitAndLandscape) {
    const char* env = std::getenv("OCTOPAD_SCREENSHOTS");
    // A variable set to nothing counts as unset, since an empty folder name would put the pictures
    // at the root of the file system.
    const std::string folder =
        env != nullptr && *env != 0 ? env : std::string(OCTOPAD_BINARY_DIR) + "/screenshots";
    NEED_BUILT_GAME(game);
    std::filesystem::create_directories(folder);
    for (auto [w, h, tag] : {std::tuple{540, 960, "portrait"}, std::tuple{960, 540, "landscape"},
                             std::tuple{320, 320, "smallest"}}) {
        AppDriver app(w, h);
        // Two steps let the last input take effect before the picture is saved. The shape leads
        // the name, as in portrait-1-list.png, so the three rounds don't overwrite each other.
        auto shot = [&](const std::string& aName) {
            app.driver.Step(2);
            EXPECT_TRUE(app.driver.SaveScreenshot(folder + "/" + tag + "-" + aName + ".png"));
        };
        shot("1-list");
        app.driver.Press(octopad::engine::Key::Right); // the keyboard's selection
        app.driver.Press(octopad::engine::Key::Right);
        shot("1-list-keys");
        app.driver.Press(octopad::engine::Key::Escape);
        shot("1-list-quit");
        app.driver.Press(octopad::engine::Key::Escape);
        ASSERT_TRUE(app.Tap("SettingButton"));
        app.driver.Press(octopad::engine::Key::Down);
        shot("2-settings");
        ASSERT_TRUE(app.Tap("RemapButton"));
        shot("2a-keys");
        ASSERT_TRUE(app.Tap("Key_p2.a"));
        shot("2b-keys-waiting");
        // Escape ends only the wait for a key; the keys page must stay open for the DeviceButton
        // tap that follows.
        app.driver.Press(octopad::engine::Key::Escape);
        app.driver.ConnectController("03000000de280000ff11000001000000", "Test pad");
        ASSERT_TRUE(app.Tap("DeviceButton"));
        shot("2c-keys-controller");
        ASSERT_TRUE(app.Tap("BackButton")); // closes the keys page
        ASSERT_TRUE(app.Tap("MoreButton"));
        shot("2d-more");
        ASSERT_TRUE(app.Tap("BackButton")); // closes the page of picture and speed
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("LoadSaveButton"));
        shot("3-slots-empty");
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("Game_" + game));
        app.RunFor(2.0);
        shot("4-play");
        app.driver.Down(app.CenterOf("ButtonA"));
        // Pointer 1 is a second finger, so button and pad are held together in the picture; y
        // grows downwards, so the offset drags up and to the right.
        app.driver.Down(app.CenterOf("DragButtonLeft") + octopad::engine::Vec2(40, -40), 1);
        shot("5-play-pressed");
        app.driver.Up(app.CenterOf("ButtonA"));
        app.driver.Up(app.CenterOf("DragButtonLeft"), 1);
        app.driver.Press(octopad::engine::Key::Escape);
        app.driver.Press(octopad::engine::Key::Down);
        shot("5-play-pause-menu");
        app.driver.Press(octopad::engine::Key::Escape);
        ASSERT_TRUE(app.Tap("Func3Button"));
        ASSERT_TRUE(app.Tap("Slot2"));
        // The save has to be finished here, because slot2.save is copied further down and
        // copy_file throws when its source is missing.
        app.RunUntil([&] { return app.Play()->IsRunning() && !app.Play()->TaskBusy(); });
        app.RunFor(0.5);
        shot("6-play-saved-message");
        // Beside the saved one: a damaged slot, an empty file, a save whose picture is broken.
        std::ofstream(app.Data("slot4.save")) << "not a snapshot";
        std::ofstream(app.Data("slot5.save")).close();
        // A whole snapshot beside a broken picture: only the thumbnail of slot 6 is bad, unlike
        // slot 4, where the snapshot itself is.
        std::filesystem::copy_file(app.Data("slot2.save"), app.Data("slot6.save"));
        std::ofstream(app.Data("slot6.save.png")) << "not a picture";
        ASSERT_TRUE(app.Tap("Func3Button"));
        shot("7-slots");
        ASSERT_TRUE(app.Tap("Slot2"));
        shot("8-slot-dialog");
        ASSERT_TRUE(app.Tap("CancelButton"));
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("Func1Button"));
        shot("9-list-stacked");
        ASSERT_TRUE(app.Tap("Game_" + game)); // the game left just now: continue it?
        shot("9a-list-continue-ask");
        ASSERT_TRUE(app.Tap("CancelButton"));
        // Back in play with the 8:7 pixels and the border shown (the MORE page's choices).
        app.app->App().GetPrefs().SetString("scaling", "8:7");
        app.app->App().GetPrefs().SetInt("fullPicture", 1);
        // The preferences were written while the list still covered the game, so they are in place
        // before Back uncovers the play screen.
        ASSERT_TRUE(app.Tap("BackButton"));
        app.RunFor(0.5);
        shot("9b-play-8-7-border");
    }
}
