// The screens as a user goes through them, on the headless application with the built games.
#include "AppDriver.h"

#include "app/BuiltInGames.h"
#include "app/screens/GameListScreen.h"
#include "app/screens/SaveSlotsScreen.h"
#include "app/screens/SettingsScreen.h"
#include "app/storage/EngineStorage.h"
#include "common/SaveUtils.h"
#include "emulator/NES.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Sprite.h"
#include "engine/Toggle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

bool OnScreen(AppDriver& aApp, const std::string& aScene) {
    return aApp.driver.Scenes().GetActiveScene() != nullptr &&
           aApp.driver.Scenes().GetActiveScene()->Name() == aScene;
}

// Opens the first game from the list and waits for a moving, non-black picture.
void OpenFirstGame(AppDriver& aApp, const std::string& aGame, double aSeconds = 3.0) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
    ASSERT_TRUE(aApp.RunUntil([&] { return NonBlack(aApp.Picture()) > 1000; }, aSeconds))
        << "the picture stays black";
}

void SaveInto(AppDriver& aApp, int aSlot) {
    ASSERT_TRUE(aApp.Tap("Func3Button"));
    ASSERT_TRUE(OnScreen(aApp, "SaveLoadScene"));
    ASSERT_TRUE(aApp.Tap("Slot" + std::to_string(aSlot)));
    if (aApp.Find("AskDialog") && aApp.Find("AskDialog")->IsActiveInHierarchy()) {
        ASSERT_TRUE(aApp.Tap("SaveButton"));
    }
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play()->IsRunning() && !aApp.Play()->TaskBusy(); }));
}

} // namespace

TEST(ScreenFlowTest, TheListShowsEveryBuiltGameAndOpensIt) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    ASSERT_TRUE(OnScreen(app, "ListGameScene"));
    int built = 0;
    for (const std::string& name : BuiltInGames::AllGames()) {
        const bool thumb = std::filesystem::exists(ResourcesDir() + "/" + name + "_thumb.png");
        built += thumb;
        engine::Object* item = app.Find("Game_" + name);
        EXPECT_EQ(item != nullptr, thumb) << name;
    }
    if (BuiltInGames::AllGames().size() == 10) {
        EXPECT_EQ(built, 10) << "the list shows all ten games";
    }
    EXPECT_FALSE(app.Find("BackButton")->ActiveSelf());
    EXPECT_TRUE(app.Find("LoadSaveButton")->ActiveSelf());
    OpenFirstGame(app, game, 1.0); // a picture within a second of play
    // Moving: the game runs at its pace (one frame on every tick of the main loop, which the
    // engine paces to 60 a second) and the picture changes within a second of ticks.
    const auto before = app.Picture();
    const int64_t frames = app.Play()->FrameCount();
    const uint64_t ticks = app.driver.App().FixedTickCount();
    EXPECT_TRUE(app.RunUntil([&] { return Difference(before, app.Picture()) > 0; }, 1.0))
        << "the picture stands still";
    app.RunFor(1.0);
    EXPECT_EQ(app.Play()->FrameCount() - frames, int64_t(app.driver.App().FixedTickCount() - ticks));
    EXPECT_GT(app.Play()->FrameCount() - frames, 20);
}

// The game reacts as its input should make it: in Rally the drag pad moves the left (red)
// paddle up and down.
TEST(ScreenFlowTest, TheDragPadSteersRallysPaddle) {
    NEED_BUILT_GAME(first);
    ASSERT_TRUE(HaveGame("rally")) << "the build makes rally";
    AppDriver app;
    OpenFirstGame(app, "rally");
    // Rally's title takes START from its third frame on (a START held before is ignored until it
    // is let go), and the picture is up from the second: on a loaded machine the press below
    // could come that early, so let the title run first.
    ASSERT_TRUE(app.RunFrames(10));
    // START for one player against the computer, held for frames rather than real time: a
    // press that no frame saw would leave the title (and its bouncing ball) on the screen.
    app.driver.Down(app.CenterOf("StartButton"));
    ASSERT_TRUE(app.RunFrames(6));
    app.driver.Up(app.CenterOf("StartButton"));
    ASSERT_TRUE(app.RunFrames(48));
    // The top row of the red paddle in the left columns, below the score line (-1: none).
    const auto paddleTop = [&] {
        const auto picture = app.Picture();
        for (int y = 24; y < 232; ++y) {
            for (int x = 4; x < 48; ++x) {
                const uint32_t p = picture.at(size_t(y) * 256 + size_t(x));
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r > 150 && g < 160 && b < 100) return y;
            }
        }
        return -1;
    };
    const int start = paddleTop();
    ASSERT_GE(start, 0) << "no red paddle on the left";
    // Each move is waited for (up to a few seconds of real time), not given a fixed time.
    const engine::Vec2 pad = app.CenterOf("DragButtonLeft");
    app.driver.Down(pad + engine::Vec2(0, -70));
    EXPECT_TRUE(app.RunUntil(
        [&] {
            const int y = paddleTop();
            return y >= 0 && y < start - 8;
        },
        4.0))
        << "dragging up moves the paddle up (from row " << start << " to " << paddleTop() << ")";
    const int up = paddleTop();
    app.driver.Move(pad + engine::Vec2(0, 70));
    EXPECT_TRUE(app.RunUntil([&] { return paddleTop() > up + 16; }, 4.0))
        << "dragging down moves it down (from row " << up << " to " << paddleTop() << ")";
    app.driver.Up(pad + engine::Vec2(0, 70));
}

// A held turbo button alternates the joypad button every repeat interval (100 ms) and ends up
// released when the finger lifts.
TEST(ScreenFlowTest, TurboButtonsAlternateAtTheRepeatRate) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenFirstGame(app, game);
    NES* nes = app.Play()->Machine();
    for (const auto& [name, joypad] :
         {std::pair{"ButtonAA", Joypad::BUTTON_A}, std::pair{"ButtonBB", Joypad::BUTTON_B}}) {
        app.driver.Down(app.CenterOf(name));
        EXPECT_EQ(nes->controllers[0].read(joypad), Joypad::PRESSED) << name << ": a touch presses at once";
        int changes = 0;
        int32_t last = nes->controllers[0].read(joypad);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (std::chrono::steady_clock::now() < end) {
            // Frames run on the main loop's ticks: a turbo phase's release waits for the end of a
            // frame that read the press.
            app.driver.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const int32_t now = nes->controllers[0].read(joypad);
            changes += now != last;
            last = now;
        }
        app.driver.Up(app.CenterOf(name));
        // Ten changes in a second at 100 ms; the timer thread may be late on a busy machine.
        EXPECT_GE(changes, 6) << name;
        EXPECT_LE(changes, 12) << name;
        // (a turbo press the game has not read in a whole frame yet is let go after that frame)
        EXPECT_TRUE(app.RunUntil([&] { return nes->controllers[0].read(joypad) == Joypad::RELEASED; }, 2.0))
            << name << ": released with the finger";
        app.RunFor(0.3);
        EXPECT_EQ(nes->controllers[0].read(joypad), Joypad::RELEASED)
            << name << ": the timer presses no more";
    }
}

TEST(ScreenFlowTest, KeypadInputReachesTheGame) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenFirstGame(app, game);
    app.RunFor(1.0);
    // Without input the title screen changes little; START changes it a lot.
    const auto a = app.Picture();
    app.RunFor(0.5);
    const double idle = Difference(a, app.Picture());
    app.Hold("StartButton", 0.2);
    app.RunFor(1.0);
    app.Hold("ButtonA", 0.2);
    app.RunFor(0.5);
    const double played = Difference(a, app.Picture());
    EXPECT_GT(played, idle + 0.02) << "idle " << idle << ", after START " << played;
}

TEST(ScreenFlowTest, SaveThenLoadFromThePlayScreenAndFromTheList) {
    NEED_BUILT_GAME(game);
    const std::string data =
        (std::filesystem::temp_directory_path() / ("octopad-flow-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(data);
    {
        AppDriver app(540, 960, data);
        OpenFirstGame(app, game);
        app.RunFor(0.5);
        SaveInto(app, 3);
        EXPECT_TRUE(std::filesystem::exists(app.Data("slot3.save")));
        EXPECT_TRUE(std::filesystem::exists(app.Data("slot3.save.png")));
        const auto saved = app.Picture();
        // The slot shows the thumbnail now.
        ASSERT_TRUE(app.Tap("Func3Button"));
        engine::Object* slot = app.Find("Slot3");
        ASSERT_NE(slot, nullptr);
        auto* picture = slot->FindChild("Picture")->GetComponent<engine::Image>();
        EXPECT_EQ(picture->sprite->GetTexture()->Width(), 256);
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
        // Play on, then load slot 3: the picture returns to the saved one.
        app.Hold("StartButton", 0.2);
        app.RunFor(1.5);
        const double away = Difference(saved, app.Picture());
        ASSERT_TRUE(app.Tap("Func3Button"));
        ASSERT_TRUE(app.Tap("Slot3"));
        ASSERT_TRUE(app.Tap("LoadButton"));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning() && !app.Play()->TaskBusy(); }));
        app.RunFor(0.1);
        const double back = Difference(saved, app.Picture());
        EXPECT_LT(back, 0.2) << "after the load the picture is the saved one (was " << away << " away)";
        EXPECT_EQ(app.Play()->MessageText(), "Game loaded.");
    }
    // A fresh start: load slot 3 straight from the game list.
    AppDriver app(540, 960, data);
    ASSERT_TRUE(app.Tap("LoadSaveButton"));
    ASSERT_TRUE(OnScreen(app, "SaveLoadScene"));
    ASSERT_TRUE(app.Tap("Slot3"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
    EXPECT_TRUE(app.Play()->GameReady());
    EXPECT_EQ(app.driver.Scenes().SceneCount(), 1); // the play screen was opened alone
    std::filesystem::remove_all(data);
}

TEST(ScreenFlowTest, ADamagedSlotIsToldAndTheGameGoesOn) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenFirstGame(app, game);
    SaveInto(app, 3);
    { std::ofstream(app.Data("slot3.save"), std::ios::binary | std::ios::trunc) << "not a snapshot at all"; }
    const int64_t frames = app.Play()->FrameCount();
    ASSERT_TRUE(app.Tap("Func3Button"));
    ASSERT_TRUE(app.Tap("Slot3"));
    ASSERT_TRUE(app.Tap("LoadButton"));
    ASSERT_TRUE(app.RunUntil([&] { return !app.Play()->TaskBusy() && app.Play()->IsRunning(); }));
    EXPECT_EQ(app.Play()->MessageText(),
              "Could not load: the save file is damaged or belongs to a missing game.");
    app.RunFor(0.3);
    EXPECT_GT(app.Play()->FrameCount(), frames + 10);
    EXPECT_TRUE(app.Play()->GameReady());
    // The same slot loaded straight from the list: no game to go on with, so the message shows
    // on a stopped play screen and the list comes back (no dead black screen).
    app.Restart();
    ASSERT_TRUE(app.Tap("LoadSaveButton"));
    ASSERT_TRUE(app.Tap("Slot3"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && !app.Play()->TaskBusy(); }));
    EXPECT_EQ(app.Play()->MessageText(),
              "Could not load: the save file is damaged or belongs to a missing game.");
    EXPECT_FALSE(app.Play()->IsRunning());
    app.driver.StepSeconds(PlayScreen::MESSAGE_SECONDS + 0.5);
    EXPECT_TRUE(OnScreen(app, "ListGameScene"));
}

TEST(ScreenFlowTest, SoundSettingSurvivesARestartAndIsOffByDefault) {
    AppDriver app;
    EXPECT_FALSE(app.app->Manager().SettingSound());
    ASSERT_TRUE(app.Tap("SettingButton"));
    ASSERT_TRUE(OnScreen(app, "Setting"));
    auto* toggle = app.Find("Toggle")->GetComponent<engine::Toggle>();
    EXPECT_FALSE(toggle->IsOn());
    ASSERT_TRUE(app.Tap("Toggle"));
    EXPECT_TRUE(app.app->Manager().SettingSound());
    app.Restart();
    EXPECT_TRUE(app.app->Manager().SettingSound());
    ASSERT_TRUE(app.Tap("SettingButton"));
    EXPECT_TRUE(app.Find("Toggle")->GetComponent<engine::Toggle>()->IsOn());
}

// Two application objects in one process (as a second window or a thumbnail maker would
// have) share nothing: each screen navigates its own application, and settings, saves and the
// keypad choice go to that application's data folder.
TEST(ScreenFlowTest, TwoApplicationsInOneProcessKeepTheirOwnNavigationSettingsAndSaves) {
    NEED_BUILT_GAME(game);
    AppDriver first;
    AppDriver second;
    ASSERT_TRUE(first.Tap("SettingButton"));
    EXPECT_TRUE(OnScreen(first, "Setting"));
    EXPECT_TRUE(OnScreen(second, "ListGameScene"));
    ASSERT_TRUE(first.Tap("Toggle")); // sound on
    engine::Object* padToggle = first.Find("PadRow")->FindChild("Toggle");
    first.driver.ClickAt(padToggle->ScreenRect().Center()); // drag pad off
    EXPECT_TRUE(first.app->Manager().SettingSound());
    EXPECT_FALSE(second.app->Manager().SettingSound());
    EXPECT_EQ(first.driver.App().GetPrefs().GetInt("sound"), 1);
    EXPECT_EQ(first.driver.App().GetPrefs().GetInt(SettingsScreen::KEYPAD_PREF, 1), 0);
    EXPECT_FALSE(second.driver.App().GetPrefs().HasKey("sound"));
    EXPECT_FALSE(second.driver.App().GetPrefs().HasKey(SettingsScreen::KEYPAD_PREF));
    ASSERT_TRUE(first.Tap("BackButton"));
    EXPECT_TRUE(OnScreen(first, "ListGameScene"));

    OpenFirstGame(second, game);
    EXPECT_NE(second.Find("KeyDragCanvas"), nullptr); // the first's keypad choice is not the second's
    SaveInto(second, 1);
    EXPECT_TRUE(std::filesystem::exists(second.Data("slot1.save")));
    EXPECT_FALSE(std::filesystem::exists(first.Data("slot1.save")));
    EXPECT_TRUE(OnScreen(first, "ListGameScene")); // the second's navigation left the first alone
}

TEST(ScreenFlowTest, BackFromEveryScreen) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    // List -> settings -> back; list -> slots (nothing saved: the empty notice) -> back.
    ASSERT_TRUE(app.Tap("SettingButton"));
    ASSERT_TRUE(app.Tap("BackButton"));
    EXPECT_TRUE(OnScreen(app, "ListGameScene"));
    ASSERT_TRUE(app.Tap("LoadSaveButton"));
    EXPECT_TRUE(app.Find("NoDataImage")->IsActiveInHierarchy());
    EXPECT_EQ(app.Find("Slot0"), nullptr);
    app.driver.Press(engine::Key::Escape);
    app.driver.Step(2);
    EXPECT_TRUE(OnScreen(app, "ListGameScene"));
    // Play -> list (stacked: only Back) -> back to the game, which runs again.
    OpenFirstGame(app, game);
    ASSERT_TRUE(app.Tap("Func1Button"));
    EXPECT_TRUE(OnScreen(app, "ListGameScene"));
    EXPECT_TRUE(app.Find("BackButton")->IsActiveInHierarchy());
    EXPECT_FALSE(app.Find("SettingButton")->ActiveSelf());
    EXPECT_FALSE(app.Play()->IsRunning()); // hidden: paused
    ASSERT_TRUE(app.Tap("BackButton"));
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
    // Play -> settings -> back; play -> slots -> back.
    ASSERT_TRUE(app.Tap("Func2Button"));
    EXPECT_TRUE(OnScreen(app, "Setting"));
    ASSERT_TRUE(app.Tap("BackButton"));
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
    ASSERT_TRUE(app.Tap("Func3Button"));
    EXPECT_EQ(app.Find("NoDataImage")->IsActiveInHierarchy(), false);
    EXPECT_NE(app.Find("Slot9"), nullptr);
    ASSERT_TRUE(app.Tap("BackButton"));
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
    // Escape on the play screen opens the pause menu, and Escape again goes back to the game.
    app.driver.Press(engine::Key::Escape);
    app.driver.Step(2);
    EXPECT_TRUE(app.Play()->MenuOpen());
    EXPECT_FALSE(app.Play()->IsRunning());
    app.driver.Press(engine::Key::Escape);
    EXPECT_FALSE(app.Play()->MenuOpen());
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
}

// Input never sticks, and a hidden or backgrounded game never runs.
TEST(ScreenFlowTest, HidingOrBackgroundReleasesInputAndPauses) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenFirstGame(app, game);
    NES* nes = app.Play()->Machine();
    app.driver.Down(app.CenterOf("ButtonA"), 0);
    app.driver.Key(engine::Key::Left, true);
    app.driver.Key(engine::Key::PadBack, true, 0); // a game controller's Back: SELECT
    app.driver.Down(app.CenterOf("DragButtonLeft") + engine::Vec2(-200, 0), 1);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::PRESSED);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_LEFT), Joypad::PRESSED);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_SELECT), Joypad::PRESSED);
    app.driver.SendToBackground(true);
    EXPECT_FALSE(app.Play()->IsRunning());
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(nes->controllers[0].read(b), Joypad::RELEASED) << b;
    // Coming back while a menu covers the game does not resume it.
    app.driver.SendToBackground(false);
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
    ASSERT_TRUE(app.Tap("Func2Button"));
    app.driver.SendToBackground(true);
    app.driver.SendToBackground(false);
    app.RunFor(0.2);
    EXPECT_FALSE(app.Play()->IsRunning());
    // The old fingers and key lifting later press nothing.
    app.driver.Up({10, 10}, 0);
    app.driver.Up({10, 10}, 1);
    app.driver.Key(engine::Key::Left, false);
    app.driver.Key(engine::Key::PadBack, false, 0);
    ASSERT_TRUE(app.Tap("BackButton"));
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(nes->controllers[0].read(b), Joypad::RELEASED) << b;
}

// With the drag pad switched off the play screen has the arrow keypad: it plays, and its GAMES,
// SETUP and SAVE buttons lead off the play screen as the drag pad keypad's do.
TEST(ScreenFlowTest, TheArrowKeypadPlaysAndLeadsOffThePlayScreen) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    EngineStorage(app.driver.App()).SaveIntSetting(SettingsScreen::KEYPAD_PREF, 0);
    OpenFirstGame(app, game);
    ASSERT_NE(app.Find("KeyCanvas"), nullptr);
    EXPECT_EQ(app.Find("DragButtonLeft"), nullptr);
    NES* nes = app.Play()->Machine();
    app.driver.Down(app.CenterOf("ButtonRight"));
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_RIGHT), Joypad::PRESSED);
    app.driver.Up(app.CenterOf("ButtonRight"));
    // (a press the game has not read in a whole frame yet is let go after that frame)
    EXPECT_TRUE(app.RunUntil(
        [&] { return nes->controllers[0].read(Joypad::BUTTON_RIGHT) == Joypad::RELEASED; }, 2.0));
    for (const auto& [button, scene] :
         {std::pair{"Func1Button", "ListGameScene"}, std::pair{"Func2Button", "Setting"},
          std::pair{"ButtonChangeGame", "SaveLoadScene"}}) {
        ASSERT_TRUE(app.Tap(button)) << button;
        EXPECT_TRUE(OnScreen(app, scene)) << button;
        ASSERT_TRUE(app.Tap("BackButton"));
        EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); })) << button;
    }
}

// A battery game keeps its cartridge RAM in "<game>.sav": written when the play screen pauses
// or closes, read back when the game starts again.
TEST(ScreenFlowTest, BatteryRamIsKeptInTheGamesSavFile) {
    NEED_BUILT_GAME(first);
    std::string game;
    for (const std::string& name : BuiltInGames::AllGames()) {
        const auto image = SaveUtils::LoadFile(ResourcesDir() + "/" + name + ".nes");
        if (image && image->size() > 16 && ((*image)[6] & 0x02) != 0) { // the header's battery flag
            game = name;
            break;
        }
    }
    if (game.empty()) GTEST_SKIP() << "no built game has a battery";
    const std::string data =
        (std::filesystem::temp_directory_path() / ("octopad-battery-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(data);
    std::vector<uint8_t> ram;
    {
        AppDriver app(540, 960, data);
        ASSERT_TRUE(app.Tap("Game_" + game));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
        app.RunFor(0.3);
        ASSERT_TRUE(app.Tap("Func2Button")); // hidden: paused, the RAM is written
        ASSERT_FALSE(app.Play()->IsRunning());
        ram = app.Play()->Machine()->getBatteryRam();
        ram[0x1FF0] ^= 0x5A; // a mark of our own at the end of the RAM, set with no frame running
        ASSERT_TRUE(app.Play()->Machine()->setBatteryRam(ram));
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
        ASSERT_TRUE(app.Tap("Func1Button")); // paused again: the marked RAM goes to the file
        EXPECT_EQ(SaveUtils::LoadFile(data + "/" + game + ".sav").value_or(std::vector<uint8_t>{}).at(0x1FF0),
                  ram[0x1FF0]);
        ram = app.Play()->Machine()->getBatteryRam();
    } // closing the application writes it too
    EXPECT_EQ(SaveUtils::LoadFile(data + "/" + game + ".sav"), ram);
    {
        AppDriver app(540, 960, data);
        ASSERT_TRUE(app.Tap("Game_" + game));
        ASSERT_TRUE(app.Tap("LoadButton")); // START AFRESH: the game left off is asked about first
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->GameReady(); }));
        ASSERT_TRUE(app.Tap("Func2Button"));
        EXPECT_EQ(app.Play()->Machine()->getBatteryRam().at(0x1FF0), ram[0x1FF0])
            << "the game starts with its RAM";
    }
    std::filesystem::remove_all(data);
}

// Closing mid-game in the same tick as a save: every thread ends before its memory, the save
// completes atomically. Run under ASan and TSan.
TEST(ScreenFlowTest, DestroyingTheAppInTheTickOfASave) {
    NEED_BUILT_GAME(game);
    for (int i = 0; i < 12; ++i) {
        std::string data;
        {
            AppDriver app;
            data = app.driver.DataPath();
            app.driver.Scenes(); // the list
            ASSERT_TRUE(app.Tap("Game_" + game));
            ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
            app.driver.Down(app.CenterOf("ButtonAA")); // the turbo timer runs too
            app.RunFor(0.01 * (i % 4));
            app.Play()->Save("slot1.save");
            if (i % 2) app.driver.Step(1); // dispatched: the worker is writing
            app.Restart();                 // the application object goes away
            app.app.reset();
        }
        (void)data;
    }
}
