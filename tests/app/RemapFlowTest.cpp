// The keys page of the settings as a user works it, the bindings it stores at work in a game
// after a restart, and two players in Rally: the keyboard's second set and a second controller
// move the right paddle.
#include "AppDriver.h"

#include "app/input/InputBindings.h"
#include "app/screens/RemapPanel.h"
#include "app/screens/SettingsScreen.h"
#include "emulator/NES.h"
#include "engine/Application.h"
#include "engine/KeyNames.h"
#include "engine/Object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;
using K = engine::Key;

namespace {

constexpr const char* PAD_GUID = "030000005e0400008e02000014010000";
constexpr const char* OTHER_GUID = "03000000de2800000512000011010000";

RemapPanel* OpenKeysPage(AppDriver& aApp) {
    if (!aApp.Tap("SettingButton") && !aApp.Tap("Func2Button")) return nullptr;
    if (!aApp.Tap("RemapButton")) return nullptr;
    engine::Object* panel = aApp.Find("RemapPanel");
    return panel != nullptr ? panel->GetComponent<RemapPanel>() : nullptr;
}

std::optional<std::string> Stored(AppDriver& aApp, const std::string& aKey) {
    const engine::Prefs& prefs = aApp.driver.App().GetPrefs();
    if (!prefs.HasKey(aKey)) return std::nullopt;
    return prefs.GetString(aKey);
}

K KeyOf(const InputBindings& aBindings, const std::string& aName) {
    for (size_t i = 0; i < aBindings.Size(); ++i) {
        if (aBindings.EntryAt(i).name == aName) return aBindings.KeyAt(i);
    }
    return K::Unknown;
}

void OpenGame(AppDriver& aApp, const std::string& aGame) {
    ASSERT_TRUE(aApp.Tap("Game_" + aGame));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
}

// A key held for some frames of the game (so a frame sees it), then let go.
void Tap(AppDriver& aApp, K aKey, int aDevice = engine::KeyEvent::kKeyboard) {
    aApp.driver.Key(aKey, true, aDevice);
    ASSERT_TRUE(aApp.RunFrames(6));
    aApp.driver.Key(aKey, false, aDevice);
    ASSERT_TRUE(aApp.RunFrames(6));
}

} // namespace

TEST(RemapFlowTest, RebindingCases) {
    struct Case {
        const char* name;
        std::function<void(AppDriver&, RemapPanel&)> steps;
        std::vector<std::pair<std::string, std::optional<std::string>>> stored; // nullopt: no line
        std::vector<std::pair<std::string, K>> shown;                           // on the page after
        const char* status;
    };
    const Case cases[] = {
        {"assign a free key",
         [](AppDriver& a, RemapPanel&) {
             ASSERT_TRUE(a.Tap("Key_p1.a"));
             a.driver.Press(K::C);
         },
         {{"keys.keyboard.p1.a", "C"}},
         {{"p1.a", K::C}, {"p2.a", K::N}},
         "P1 A: C"},
        {"a taken key moves and says from where",
         [](AppDriver& a, RemapPanel&) {
             ASSERT_TRUE(a.Tap("Key_p1.a"));
             a.driver.Press(K::N);
         },
         {{"keys.keyboard.p1.a", "N"}, {"keys.keyboard.p2.a", "None"}},
         {{"p1.a", K::N}, {"p2.a", K::Unknown}},
         "TAKEN FROM P2 A"},
        {"Escape cancels, and a second Escape closes the page",
         [](AppDriver& a, RemapPanel& p) {
             ASSERT_TRUE(a.Tap("Key_p1.a"));
             ASSERT_EQ(p.Capturing(), 4);
             a.driver.Press(K::Escape);
             EXPECT_EQ(p.Capturing(), -1);
             EXPECT_TRUE(p.IsOpen());
             EXPECT_EQ(p.StatusText(), "NOTHING CHANGED");
             a.driver.Press(K::Escape);
             EXPECT_FALSE(p.IsOpen());
             EXPECT_TRUE(a.Find("Setting")->IsActiveInHierarchy()) << "still on the settings screen";
             ASSERT_TRUE(a.Tap("RemapButton"));
         },
         {{"keys.keyboard.p1.a", std::nullopt}},
         {{"p1.a", K::X}},
         "TAP AN ENTRY"},
        {"reset brings the defaults back",
         [](AppDriver& a, RemapPanel&) {
             ASSERT_TRUE(a.Tap("Key_p2.start"));
             a.driver.Press(K::Enter);
             ASSERT_TRUE(a.Tap("ResetButton"));
         },
         {{"keys.keyboard.p2.start", std::nullopt}, {"keys.keyboard.p1.start", std::nullopt}},
         {{"p2.start", K::Num8}, {"p1.start", K::Enter}},
         "THE DEFAULTS ARE BACK"},
        {"a controller's button binds for its GUID only",
         [](AppDriver& a, RemapPanel& p) {
             const int pad = a.driver.ConnectController(PAD_GUID, "Pad one");
             const int other = a.driver.ConnectController(OTHER_GUID, "Pad two");
             a.driver.ConnectController(PAD_GUID, "Pad one, a second of its model");
             // The device button steps through the keyboard and each model once.
             for (const char* guid : {PAD_GUID, OTHER_GUID, "", PAD_GUID}) {
                 ASSERT_TRUE(a.Tap("DeviceButton"));
                 ASSERT_EQ(p.DeviceGuid(), guid);
             }
             ASSERT_TRUE(a.Tap("Pad_a"));
             a.driver.Press(K::X);           // the keyboard does not bind a controller entry
             a.driver.Press(K::PadX, other); // nor does another controller
             EXPECT_EQ(p.Capturing(), 4);
             a.driver.Press(K::PadB, pad);
         },
         {{std::string("keys.pad.") + PAD_GUID + ".a", "PadB"},
          {std::string("keys.pad.") + PAD_GUID + ".b", "None"},
          {std::string("keys.pad.") + OTHER_GUID + ".a", std::nullopt},
          {"keys.keyboard.p1.a", std::nullopt}},
         {{"a", K::PadB}, {"b", K::Unknown}, {"turboa", K::PadX}},
         "A: PAD B (TAKEN FROM B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppDriver app;
        RemapPanel* panel = OpenKeysPage(app);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsOpen());
        c.steps(app, *panel);
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(Stored(app, key), value) << key;
        for (const auto& [name, key] : c.shown)
            EXPECT_EQ(KeyOf(panel->Bindings(), name), key) << name;
        EXPECT_NE(panel->StatusText().find(c.status), std::string::npos) << panel->StatusText();
    }
}

// A binding made on the page holds in a game after the application restarts, for the keyboard
// and for a controller; the settings' guide shows the keyboard's new key.
TEST(RemapFlowTest, ARebindingSurvivesARestart) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    RemapPanel* panel = OpenKeysPage(app);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(app.Tap("Key_p1.a"));
    app.driver.Press(K::C);
    int pad = app.driver.ConnectController(PAD_GUID);
    ASSERT_TRUE(app.Tap("DeviceButton"));
    ASSERT_TRUE(app.Tap("Pad_start"));
    app.driver.Press(K::PadRightShoulder, pad);
    app.driver.Press(K::Escape);
    EXPECT_NE(app.Find("Setting")->GetComponent<SettingsScreen>()->HelpText().find("A: C / N"),
              std::string::npos);

    app.Restart();
    pad = app.driver.ConnectController(PAD_GUID);
    OpenGame(app, game);
    NES* nes = app.Play()->Machine();
    app.driver.Key(K::C, true);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::PRESSED);
    app.driver.Key(K::C, false);
    app.driver.Key(K::X, true);
    // (a release reaches the joypad once a frame has read the press)
    const auto releasedSoon = [&](int32_t aButton) {
        return app.RunUntil([&] { return nes->controllers[0].read(aButton) == Joypad::RELEASED; }, 2.0);
    };
    EXPECT_TRUE(releasedSoon(Joypad::BUTTON_A)) << "X lost A";
    app.driver.Key(K::X, false);
    app.driver.Key(K::PadRightShoulder, true, pad);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_START), Joypad::PRESSED);
    app.driver.Key(K::PadRightShoulder, false, pad);
    EXPECT_TRUE(releasedSoon(Joypad::BUTTON_START));
}

// Rally for two: the keyboard's second set moves the right (green) paddle, and so does the
// second controller; the first controller plays joypad 1, and a controller plugged in after
// the first one left takes joypad 1 again.
TEST(RemapFlowTest, TwoPlayersMoveRallysPaddles) {
    NEED_BUILT_GAME(first);
    ASSERT_TRUE(HaveGame("rally")) << "the build makes rally";
    AppDriver app;
    OpenGame(app, "rally");
    ASSERT_TRUE(app.RunFrames(30));
    Tap(app, K::Down); // 2 PLAYERS
    Tap(app, K::Enter);
    ASSERT_TRUE(app.RunFrames(48));
    // The top row of the green paddle in the right columns (-1: none).
    const auto paddleTop = [&] {
        const auto picture = app.Picture();
        for (int y = 24; y < 232; ++y) {
            for (int x = 224; x < 252; ++x) {
                const uint32_t p = picture.at(size_t(y) * 256 + size_t(x));
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (g > 120 && r < 130 && b < 130) return y;
            }
        }
        return -1;
    };
    const auto moves = [&](K aKey, int aDevice, int aRows) {
        const int start = paddleTop();
        app.driver.Key(aKey, true, aDevice);
        const bool moved = app.RunUntil(
            [&] {
                const int y = paddleTop();
                return y >= 0 && (aRows > 0 ? y > start + aRows : y < start + aRows);
            },
            4.0);
        app.driver.Key(aKey, false, aDevice);
        return moved;
    };
    ASSERT_GE(paddleTop(), 0) << "no green paddle on the right: not in the two-player game";
    EXPECT_TRUE(moves(K::K, engine::KeyEvent::kKeyboard, 24)) << "K (player 2 down) moves it down";
    EXPECT_TRUE(moves(K::I, engine::KeyEvent::kKeyboard, -24)) << "I (player 2 up) moves it up";

    // Player 2's turbo A (U) repeats A on joypad 2 while held, and lets go with the key.
    NES* nes = app.Play()->Machine();
    app.driver.Key(K::U, true);
    bool down = false, up = false;
    EXPECT_TRUE(app.RunUntil(
        [&] {
            const bool pressed = nes->controllers[1].read(Joypad::BUTTON_A) == Joypad::PRESSED;
            down = down || pressed;
            up = up || (down && !pressed);
            return up;
        },
        3.0))
        << "turbo A of player 2 presses and releases A in turn";
    app.driver.Key(K::U, false);
    // (a turbo press no frame has read yet is let go after the next frame)
    EXPECT_TRUE(
        app.RunUntil([&] { return nes->controllers[1].read(Joypad::BUTTON_A) == Joypad::RELEASED; }, 2.0));

    const int pad1 = app.driver.ConnectController(PAD_GUID, "First");
    const int pad2 = app.driver.ConnectController(OTHER_GUID, "Second");
    EXPECT_TRUE(moves(K::PadDown, pad2, 24)) << "the second controller moves it down";
    app.driver.Key(K::PadUp, true, pad1);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_UP), Joypad::PRESSED);
    EXPECT_EQ(nes->controllers[1].read(Joypad::BUTTON_UP), Joypad::RELEASED);
    app.driver.Key(K::PadUp, false, pad1);
    app.driver.DisconnectController(pad1);
    const int pad3 = app.driver.ConnectController(PAD_GUID, "First again");
    app.driver.Key(K::PadA, true, pad3);
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::PRESSED) << "plugged in again: joypad 1";
    app.driver.Key(K::PadA, false, pad3);
    app.driver.Key(K::PadA, true, pad2);
    EXPECT_EQ(nes->controllers[1].read(Joypad::BUTTON_A), Joypad::PRESSED) << "the second keeps joypad 2";
    app.driver.Key(K::PadA, false, pad2);
}

// The application starts on a damaged preference file: the good binding plays, the bad ones
// have their defaults on the keys page and in the game, and the settings' guide shows them.
TEST(RemapFlowTest, TheAppPlaysOnADamagedPreferenceFile) {
    NEED_BUILT_GAME(game);
    std::string folder = (std::filesystem::temp_directory_path() / "octopad-remap-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    {
        std::ofstream out(folder + "/prefs.txt", std::ios::binary);
        out << "s\tkeys.keyboard.p1.a\tQ\n"
               "s\tkeys.keyboard.p1.b\tQ\n"
               "s\tkeys.keyboard.p1.start\t\xff\xfe\n"
               "s\tkeys.pad."
            << PAD_GUID
            << ".a\tEnter\n"
               "i\tkeys.keyboard.p2.a\n";
    }
    {
        AppDriver app(540, 960, folder);
        const int pad = app.driver.ConnectController(PAD_GUID);
        RemapPanel* panel = OpenKeysPage(app);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(KeyOf(panel->Bindings(), "p1.a"), K::Q);
        EXPECT_EQ(KeyOf(panel->Bindings(), "p1.b"), K::Z);
        EXPECT_EQ(KeyOf(panel->Bindings(), "p1.start"), K::Enter);
        EXPECT_EQ(KeyOf(panel->Bindings(), "p2.a"), K::N);
        app.driver.Press(K::Escape);
        EXPECT_NE(
            app.Find("Setting")->GetComponent<SettingsScreen>()->HelpText().find("A: Q / N    B: Z / M"),
            std::string::npos);
        ASSERT_TRUE(app.Tap("BackButton"));
        OpenGame(app, game);
        NES* nes = app.Play()->Machine();
        app.driver.Key(K::PadA, true, pad);
        EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::PRESSED)
            << "the controller's A is its default";
        app.driver.Key(K::PadA, false, pad);
        app.driver.Key(K::Q, true);
        EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_A), Joypad::PRESSED);
        EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_B), Joypad::RELEASED);
        app.driver.Key(K::Q, false);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

// When the preference file cannot be written, the page says so and the binding still holds
// for this run.
TEST(RemapFlowTest, ABindingThatCannotBeStoredHoldsForThisRun) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    // A folder with a file in it where the preference file goes: renaming over it fails.
    const std::string prefs = app.driver.App().GetPrefs().File();
    std::filesystem::remove(prefs);
    std::filesystem::create_directories(prefs);
    std::ofstream(prefs + "/keep") << "x";
    RemapPanel* panel = OpenKeysPage(app);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(app.Tap("Key_p1.b"));
    app.driver.Press(K::V);
    EXPECT_EQ(panel->StatusText(), "COULD NOT STORE THE CHANGE: IT HOLDS UNTIL THE APP CLOSES");
    ASSERT_TRUE(app.Tap("ResetButton"));
    EXPECT_NE(panel->StatusText().find("COULD NOT BE STORED"), std::string::npos) << panel->StatusText();
    ASSERT_TRUE(app.Tap("Key_p1.b"));
    app.driver.Press(K::V);
    app.driver.Press(K::Escape);
    ASSERT_TRUE(app.Tap("BackButton"));
    OpenGame(app, game);
    app.driver.Key(K::V, true);
    EXPECT_EQ(app.Play()->Machine()->controllers[0].read(Joypad::BUTTON_B), Joypad::PRESSED);
    app.driver.Key(K::V, false);
}
