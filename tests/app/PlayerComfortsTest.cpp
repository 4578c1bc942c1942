// The player's comforts on the headless application with the built games: screenshots, the
// pause menu, the volume, resuming where the player left off.
#include "AppDriver.h"

#include "app/screens/PauseMenu.h"
#include "app/screens/PlayScreen.h"
#include "emulator/NES.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

void OpenGame(AppDriver& aApp, const std::string& aGame) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
    ASSERT_TRUE(aApp.RunUntil([&] { return NonBlack(aApp.Picture()) > 1000; }, 3.0))
        << "the picture stays black";
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& aFolder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(aFolder))
        for (const auto& entry : std::filesystem::directory_iterator(aFolder))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The picture a PNG file decodes to (empty when it does not decode).
std::vector<uint32_t> Decode(const std::filesystem::path& aFile) {
    std::ifstream in(aFile, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = engine::Texture::Create(1, 1);
    if (!texture->LoadImage(bytes) || texture->Width() != PlayScreen::SCREEN_W ||
        texture->Height() != PlayScreen::SCREEN_H)
        return {};
    return texture->Pixels();
}

} // namespace

TEST(PlayerComfortsTest, ScreenshotNamesCarryTheGameAndTheTime) {
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(PlayScreen::ScreenshotName("rally", time), "rally-20240131-230509.png");
    EXPECT_EQ(PlayScreen::ScreenshotName("", time), "game-20240131-230509.png");
}

// F12 writes the picture the screen shows; a second one in the same second gets its own file.
TEST(PlayerComfortsTest, F12SavesThePictureAsAPngInScreenshots) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenGame(app, game);
    app.driver.SendToBackground(true); // the picture holds still
    ASSERT_FALSE(app.Play()->IsRunning());
    app.driver.Press(engine::Key::F12);
    app.driver.Press(engine::Key::F12);
    const auto files = FilesIn(app.Data("screenshots"));
    ASSERT_EQ(files.size(), 2u);
    for (const auto& file : files) {
        EXPECT_EQ(file.filename().string().rfind(game + "-", 0), 0u) << file;
        EXPECT_EQ(file.extension(), ".png");
        const std::vector<uint32_t> decoded = Decode(file);
        ASSERT_FALSE(decoded.empty()) << file << " does not decode to a 256 x 240 picture";
        EXPECT_EQ(decoded, app.Picture()) << file;
    }
    EXPECT_NE(app.Play()->MessageText().find("Screenshot saved"), std::string::npos);
    // No temporary is left beside them.
    for (const auto& file : files)
        EXPECT_NE(file.filename().string()[0], '.');
}

// Every way into the pause menu pauses the game behind it; every way out of it resumes.
TEST(PlayerComfortsTest, ThePauseMenuOpensAndClosesByKeyboardControllerMouseAndTouch) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenGame(app, game);
    PlayScreen* play = app.Play();
    const int touch = 0;
    struct Way {
        const char* what;
        std::function<void()> open, close;
    };
    const Way ways[] = {
        {"Escape", [&] { app.driver.Press(engine::Key::Escape); },
         [&] { app.driver.Press(engine::Key::Escape); }},
        {"controller Guide, then B", [&] { app.driver.Press(engine::Key::PadGuide, 0); },
         [&] { app.driver.Press(engine::Key::PadB, 0); }},
        {"MENU tapped, RESUME tapped", [&] { ASSERT_TRUE(app.Tap("MenuButton")); },
         [&] { ASSERT_TRUE(app.Tap("MenuResume")); }},
        {"MENU touched, RESUME touched",
         [&] {
             app.driver.Down(app.CenterOf("MenuButton"), touch);
             app.driver.Up(app.CenterOf("MenuButton"), touch);
         },
         [&] {
             app.driver.Down(app.CenterOf("MenuResume"), touch);
             app.driver.Up(app.CenterOf("MenuResume"), touch);
         }},
        {"Escape, then Enter on the highlighted RESUME", [&] { app.driver.Press(engine::Key::Escape); },
         [&] { app.driver.Press(engine::Key::Enter); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        way.open();
        app.driver.Step(2);
        EXPECT_TRUE(play->MenuOpen());
        EXPECT_FALSE(play->IsRunning());
        const int64_t frames = play->FrameCount();
        app.RunFor(0.1);
        EXPECT_EQ(play->FrameCount(), frames) << "the game ran behind the menu";
        way.close();
        EXPECT_FALSE(play->MenuOpen());
        EXPECT_TRUE(app.RunUntil([&] { return play->IsRunning(); }));
    }
}

// While the menu is open no key or tap reaches the game, and the keypad under it takes no touch.
TEST(PlayerComfortsTest, ThePauseMenuKeepsInputFromTheGame) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenGame(app, game);
    NES* nes = app.Play()->Machine();
    app.driver.Key(engine::Key::X, true); // held as the menu opens: let go
    app.driver.Press(engine::Key::Escape);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::RELEASED);
    app.driver.Key(engine::Key::Z, true);
    app.driver.Down(app.CenterOf("ButtonA"), 0);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_B), Joypad::RELEASED);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::RELEASED);
    app.driver.Up(app.CenterOf("ButtonA"), 0);
    app.driver.Key(engine::Key::Z, false);
    app.driver.Key(engine::Key::X, false);
    EXPECT_TRUE(app.Play()->MenuOpen());
}

// Each entry, chosen by a tap and by the keyboard (Down to it, then Enter) or a controller (the
// d-pad, then A): where it leads and what it does.
TEST(PlayerComfortsTest, EachPauseMenuEntry) {
    NEED_BUILT_GAME(game);
    struct Case {
        PauseMenu::Entry entry;
        const char* scene; // the screen on top afterwards
        bool running;      // the game runs afterwards
        bool screenshot;   // a screenshot was written
    };
    using E = PauseMenu::Entry;
    const Case cases[] = {
        {E::Resume, "GameScene", true, false},     {E::Save, "SaveLoadScene", false, false},
        {E::Load, "SaveLoadScene", false, false},  {E::Reset, "GameScene", true, false},
        {E::Screenshot, "GameScene", true, true},  {E::Settings, "Setting", false, false},
        {E::Games, "ListGameScene", false, false},
    };
    for (const char* how : {"tap", "keyboard", "controller"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(PauseMenu::Caption(c.entry)) + " by " + how);
            AppDriver app;
            OpenGame(app, game);
            PlayScreen* play = app.Play();
            const int64_t before = play->FrameCount();
            app.driver.Press(engine::Key::Escape);
            ASSERT_TRUE(play->MenuOpen());
            if (std::string(how) == "tap") {
                ASSERT_TRUE(app.Tap(PauseMenu::ObjectName(c.entry)));
            } else {
                const int device = std::string(how) == "keyboard" ? engine::KeyEvent::kKeyboard : 0;
                for (int i = 0; i < int(c.entry); ++i)
                    app.driver.Press(device < 0 ? engine::Key::Down : engine::Key::PadDown, device);
                app.driver.Press(device < 0 ? engine::Key::Enter : engine::Key::PadA, device);
                app.driver.Step(2);
            }
            app.driver.Step(2);
            ASSERT_NE(app.driver.Scenes().GetActiveScene(), nullptr);
            EXPECT_EQ(app.driver.Scenes().GetActiveScene()->Name(), c.scene);
            if (c.running) {
                EXPECT_TRUE(app.RunUntil([&] { return play->IsRunning(); }));
            } else {
                app.RunFor(0.1);
                EXPECT_FALSE(play->IsRunning());
            }
            EXPECT_EQ(!FilesIn(app.Data("screenshots")).empty(), c.screenshot);
            if (c.entry == E::Reset) {
                // A reset machine starts counting its own frames again; ours go on. The game's
                // work RAM is what a reset leaves, so the check is the message.
                EXPECT_EQ(play->MessageText(), "The game was reset.");
                EXPECT_GT(play->FrameCount(), before);
            }
            // Back from a screen the menu opened: the game plays, the menu is gone.
            if (!c.running && std::string(c.scene) != "GameScene") {
                ASSERT_TRUE(app.Tap("BackButton"));
                EXPECT_TRUE(app.RunUntil([&] { return play->IsRunning(); }));
                EXPECT_FALSE(play->MenuOpen());
            }
        }
    }
}

// The volume slider beside the sound switch: a press or a drag sets it in steps of 5, it is kept
// over a restart, and the sound switch keeps its own meaning (off by default).
TEST(PlayerComfortsTest, TheVolumeSliderMovesInStepsAndIsKept) {
    AppDriver app;
    EXPECT_EQ(app.app->Manager().SettingVolume(), 100);
    ASSERT_TRUE(app.Tap("SettingButton"));
    engine::Object* slider = app.Find("VolumeSlider");
    ASSERT_NE(slider, nullptr);
    const engine::Rect box = slider->ScreenRect();
    const float knob = box.h;
    auto at = [&](float aShare) {
        return engine::Vec2{box.x + knob / 2 + (box.w - knob) * aShare, box.y + box.h / 2};
    };
    app.driver.Down(at(0.0f));
    app.driver.Up(at(0.0f));
    EXPECT_EQ(app.app->Manager().SettingVolume(), 0);
    app.driver.Down(at(0.2f));
    app.driver.Move(at(0.52f));
    app.driver.Move(at(0.73f)); // dragged: the nearest step
    app.driver.Up(at(0.73f));
    EXPECT_EQ(app.app->Manager().SettingVolume(), 75);
    EXPECT_FALSE(app.app->Manager().SettingSound());
    app.Restart();
    EXPECT_EQ(app.app->Manager().SettingVolume(), 75);
    EXPECT_FALSE(app.app->Manager().SettingSound());
}
