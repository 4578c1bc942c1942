// The player's comforts on the headless application with the built games: screenshots, the
// pause menu, the volume, resuming where the player left off.
#include "AppDriver.h"

#include "app/screens/PauseMenu.h"
#include "app/screens/PlayOptionsPanel.h"
#include "app/screens/PlayScreen.h"
#include "app/ui/PlayLayout.h"
#include "emulator/Joypad.h"
#include "emulator/NES.h"
#include "engine/Label.h"
#include "engine/Object.h"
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
        bool fast = false; // fast forward is on afterwards
    };
    using E = PauseMenu::Entry;
    const Case cases[] = {
        {E::Resume, "GameScene", true, false},    {E::Save, "SaveLoadScene", false, false},
        {E::Load, "SaveLoadScene", false, false}, {E::Reset, "GameScene", true, false},
        {E::Screenshot, "GameScene", true, true}, {E::FastForward, "GameScene", true, false, true},
        {E::Settings, "Setting", false, false},   {E::Games, "ListGameScene", false, false},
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
            EXPECT_EQ(play->FastForward(), c.fast);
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

namespace {

// A copy of what a data folder held at this moment, as a kill would leave it.
std::string CopyOfData(const AppDriver& aApp, const std::string& aTag) {
    const auto copy = std::filesystem::temp_directory_path() /
                      ("octopad-resume-" + aTag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(copy);
    std::filesystem::create_directories(copy);
    for (const char* name : {PlayScreen::RESUME_FILE, "resume.save.png", "prefs.txt"})
        if (std::filesystem::exists(aApp.Data(name)))
            std::filesystem::copy_file(aApp.Data(name), copy / name);
    return copy.string();
}

// The grid offers CONTINUE first; it opens the game where it was left.
void ExpectContinue(AppDriver& aApp, const std::string& aGame, const std::vector<uint32_t>& aLeftAt) {
    engine::Object* grid = aApp.Find("Grid");
    ASSERT_NE(grid, nullptr);
    auto& items = grid->GetComponent<ThumbGrid>()->Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().object->Name(), "Game_Continue");
    ASSERT_TRUE(aApp.Tap("Game_Continue"));
    ASSERT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
    EXPECT_EQ(aApp.Play()->MessageText(), "Continuing where you left off.");
    EXPECT_EQ(*aApp.Play()->Machine()->_romId, aGame);
    // The picture of the moment it was left, give or take what a frame or two moves.
    ASSERT_TRUE(aApp.RunFrames(2));
    EXPECT_LT(Difference(aApp.Picture(), aLeftAt), 0.05);
}

} // namespace

// A resume file after a close, a background and a kill (the minute's file): each continues.
TEST(PlayerComfortsTest, ResumeWhereYouLeftOff) {
    NEED_BUILT_GAME(game);
    for (const std::string how : {"close", "background", "kill"}) {
        SCOPED_TRACE(how);
        const std::string data = CopyOfData(AppDriver(), how + "-empty");
        auto app = std::make_unique<AppDriver>(540, 960, data);
        OpenGame(*app, game);
        app->driver.Press(engine::Key::Enter); // past the title: a state a fresh start does not have
        ASSERT_TRUE(app->RunFrames(30));
        std::string copy;
        if (how == "close") {
            app->Restart();
        } else if (how == "background") {
            app->driver.SendToBackground(true);
            copy = CopyOfData(*app, how);
        } else {
            app->Play()->SetResumeInterval(20);
            ASSERT_TRUE(app->RunUntil([&] { return std::filesystem::exists(app->Data("resume.save.png")); }));
            app->Play()->SetResumeInterval(PlayScreen::RESUME_FRAMES); // nothing newer than the copy
            copy = CopyOfData(*app, how);
        }
        const std::vector<uint32_t> leftAt =
            Decode((copy.empty() ? std::filesystem::path(app->Data("")) : std::filesystem::path(copy)) /
                   "resume.save.png");
        ASSERT_FALSE(leftAt.empty());
        if (!copy.empty()) {
            app.reset();
            app = std::make_unique<AppDriver>(540, 960, copy);
        }
        ExpectContinue(*app, game, leftAt);
        app.reset();
        std::filesystem::remove_all(data);
        if (!copy.empty()) std::filesystem::remove_all(copy);
    }
}

// A resume file that does not load is removed with a message; the game starts afresh.
TEST(PlayerComfortsTest, ADamagedResumeFileIsRemovedAndTheGameStartsAfresh) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenGame(app, game);
    app.Restart();
    ASSERT_TRUE(std::filesystem::exists(app.Data(PlayScreen::RESUME_FILE)));
    std::ofstream(app.Data(PlayScreen::RESUME_FILE), std::ios::binary | std::ios::trunc) << "not a snapshot";
    ASSERT_TRUE(app.Tap("Game_Continue"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && !app.Play()->TaskBusy(); }));
    EXPECT_NE(app.Play()->MessageText().find("damaged and is removed"), std::string::npos)
        << app.Play()->MessageText();
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning() && NonBlack(app.Picture()) > 1000; }));
    EXPECT_FALSE(std::filesystem::exists(app.Data(PlayScreen::RESUME_FILE)));
    EXPECT_FALSE(std::filesystem::exists(app.Data("resume.save.png")));
}

// The settings' guide is drawn as large as its box holds: two font pixels on a phone in portrait
// and in landscape, whole in its box (one font pixel, and the box scrolling, only where two do
// not fit).
TEST(PlayerComfortsTest, TheSettingsGuideUsesItsRoom) {
    struct Case {
        int w, h;
        float minPx;
    };
    for (const Case c : {Case{540, 960, 2}, Case{960, 540, 2}, Case{1080, 1920, 3}, Case{480, 320, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        AppDriver app(c.w, c.h);
        ASSERT_TRUE(app.Tap("SettingButton"));
        app.driver.Step(2);
        engine::Object* help = app.Find("Help");
        ASSERT_NE(help, nullptr);
        engine::Object* body = help->FindChild("Body");
        ASSERT_NE(body, nullptr);
        for (const char* part : {"Text", "Text2"}) {
            engine::Object* text = body->FindChild(part);
            ASSERT_NE(text, nullptr);
            if (!text->IsActiveInHierarchy()) continue;
            const auto* label = text->GetComponent<engine::Label>();
            EXPECT_GE(label->pixelSize, c.minPx) << part;
            if (c.minPx >= 2) { // whole in the box, nothing to scroll to
                EXPECT_LE(text->ScreenRect().y + label->PreferredSize().y,
                          help->ScreenRect().y + help->ScreenRect().h)
                    << part;
            }
        }
    }
}

// Starting the game that has the resume file from its own tile asks first: CONTINUE loads it,
// START AFRESH plays from the start (the file stays until that play is left), CANCEL stays on
// the list; the other games start at once.
TEST(PlayerComfortsTest, StartingTheResumedGameAsksToContinue) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    OpenGame(app, game);
    app.driver.Press(engine::Key::Enter); // past the title
    ASSERT_TRUE(app.RunFrames(30));
    app.Restart();
    for (const std::string choice : {"CancelButton", "Escape", "SaveButton", "Enter", "LoadButton"}) {
        SCOPED_TRACE(choice);
        const std::vector<uint32_t> leftAt = Decode(app.Data("resume.save.png"));
        ASSERT_FALSE(leftAt.empty());
        engine::Object* dialog = app.Find("ResumeDialog");
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->IsActiveInHierarchy());
        ASSERT_TRUE(app.Tap("Game_" + game));
        ASSERT_TRUE(dialog->IsActiveInHierarchy()) << "no question";
        EXPECT_EQ(app.Play(), nullptr);
        if (choice == "Escape" || choice == "Enter")
            app.driver.Press(choice == "Enter" ? engine::Key::Enter : engine::Key::Escape);
        else
            ASSERT_TRUE(app.Tap(choice));
        app.driver.Step(3);
        if (choice == "CancelButton" || choice == "Escape") {
            EXPECT_FALSE(dialog->IsActiveInHierarchy());
            EXPECT_EQ(app.Play(), nullptr);
            continue;
        }
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
        ASSERT_TRUE(app.RunUntil([&] { return !app.Play()->TaskBusy(); }));
        ASSERT_TRUE(app.RunFrames(2));
        if (choice == "LoadButton") { // afresh: the title, not where it was left
            EXPECT_EQ(app.Play()->MessageText(), "");
            EXPECT_GT(Difference(app.Picture(), leftAt), 0.05);
            EXPECT_TRUE(std::filesystem::exists(app.Data(PlayScreen::RESUME_FILE)));
        } else {
            EXPECT_EQ(app.Play()->MessageText(), "Continuing where you left off.");
            EXPECT_LT(Difference(app.Picture(), leftAt), 0.05);
        }
        app.Restart(); // back on the list, the resume file now of this play
    }
}

// F11 and Alt+Enter switch desktop fullscreen on every screen (headless records it), keep it for
// the next start, and Alt+Enter never presses Start; the MORE page's switch does the same.
TEST(PlayerComfortsTest, FullscreenByF11AltEnterAndTheSetting) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    EXPECT_FALSE(app.driver.App().IsFullscreen());
    app.driver.Press(engine::Key::F11); // on the list
    EXPECT_TRUE(app.driver.App().IsFullscreen());
    OpenGame(app, game);
    const NES* nes = app.Play()->Machine();
    app.driver.Key(engine::Key::LeftAlt, true);
    app.driver.Key(engine::Key::Enter, true);
    EXPECT_FALSE(app.driver.App().IsFullscreen());
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_START), Joypad::RELEASED) << "Alt+Enter pressed Start";
    app.driver.Key(engine::Key::Enter, false);
    app.driver.Key(engine::Key::LeftAlt, false);
    app.driver.Key(engine::Key::Enter, true); // Enter alone is Start
    EXPECT_EQ(nes->controllers[0].read(Joypad::BUTTON_START), Joypad::PRESSED);
    app.driver.Key(engine::Key::Enter, false);
    app.driver.Press(engine::Key::F11);
    EXPECT_TRUE(app.driver.App().IsFullscreen());
    app.Restart();
    EXPECT_TRUE(app.driver.App().IsFullscreen()) << "kept for the next start";
    ASSERT_TRUE(app.Tap("SettingButton"));
    ASSERT_TRUE(app.Tap("MoreButton"));
    auto* panel = app.Find("PlayOptionsPanel")->GetComponent<PlayOptionsPanel>();
    EXPECT_EQ(panel->ChoiceText("Fullscreen"), "ON");
    ASSERT_TRUE(app.Tap("Choice_Fullscreen"));
    EXPECT_FALSE(app.driver.App().IsFullscreen());
    EXPECT_EQ(panel->ChoiceText("Fullscreen"), "OFF");
    app.driver.Press(engine::Key::F11); // the open page follows the key
    EXPECT_EQ(panel->ChoiceText("Fullscreen"), "ON");
    app.driver.Press(engine::Key::F11);
    app.Restart();
    EXPECT_FALSE(app.driver.App().IsFullscreen());
}

// The MORE page's choices go round on each tap and are kept; the play screen takes them when it
// shows: the scaling mode's picture rectangle, and the border shown or blanked.
TEST(PlayerComfortsTest, ThePictureChoicesReachThePlayScreen) {
    NEED_BUILT_GAME(game);
    AppDriver app(960, 540);
    OpenGame(app, game);
    const auto borderLit = [&] {
        const std::vector<uint32_t> picture = app.Picture();
        int lit = 0;
        for (int y = 0; y < PlayScreen::SCREEN_H; ++y)
            for (int x = 0; x < PlayScreen::SCREEN_W; ++x)
                if ((y < 8 || y >= 232 || x < 8 || x >= 248) &&
                    (picture[size_t(y * 256 + x)] & 0xFFFFFFu) != 0)
                    ++lit;
        return lit;
    };
    EXPECT_EQ(borderLit(), 0) << "the border is blanked by default";
    engine::Object* screen = app.Find("GameScreen");
    EXPECT_FLOAT_EQ(screen->localScale.x, 2.0f);
    ASSERT_TRUE(app.Tap("Func2Button"));
    ASSERT_TRUE(app.Tap("MoreButton"));
    auto* panel = app.Find("PlayOptionsPanel")->GetComponent<PlayOptionsPanel>();
    const std::pair<const char*, std::vector<std::string>> rows[] = {
        {"Scaling", {"FIT", "WHOLE STEPS", "8:7 PIXELS", "FIT"}},
        {"FullPicture", {"BLANK", "SHOWN", "BLANK"}},
        {"FastWay", {"HOLD", "PRESS ON/OFF", "HOLD"}},
        {"FastSpeed", {"4X", "5X", "6X", "7X", "8X", "2X", "3X", "4X"}},
        {"FastSound", {"MUTED", "PITCHED UP", "MUTED"}},
        {"Rewind", {"60 S", "120 S", "OFF", "30 S", "60 S"}},
        {"RunAhead", {"OFF", "1 FRAME", "2 FRAMES", "OFF"}},
    };
    for (const auto& [row, shown] : rows) {
        SCOPED_TRACE(row);
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(panel->ChoiceText(row), shown[i]);
            if (i + 1 < shown.size()) {
                ASSERT_TRUE(app.Tap(std::string("Choice_") + row));
            }
        }
    }
    // The pixel aspect with the border shown, kept over a restart.
    ASSERT_TRUE(app.Tap("Choice_Scaling"));
    ASSERT_TRUE(app.Tap("Choice_Scaling"));
    ASSERT_TRUE(app.Tap("Choice_FullPicture"));
    app.Restart();
    ASSERT_TRUE(app.Tap("SettingButton"));
    ASSERT_TRUE(app.Tap("MoreButton"));
    panel = app.Find("PlayOptionsPanel")->GetComponent<PlayOptionsPanel>();
    EXPECT_EQ(panel->ChoiceText("Scaling"), "8:7 PIXELS");
    EXPECT_EQ(panel->ChoiceText("FullPicture"), "SHOWN");
    ASSERT_TRUE(app.Tap("BackButton"));
    ASSERT_TRUE(app.Tap("BackButton"));
    ASSERT_TRUE(app.Tap("Game_" + game));
    if (engine::Object* ask = app.Find("ResumeDialog"); ask != nullptr && ask->IsActiveInHierarchy()) {
        ASSERT_TRUE(app.Tap("LoadButton")); // afresh: the title's picture fills the border
    }
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
    ASSERT_TRUE(app.RunFrames(120));
    screen = app.Find("GameScreen");
    const PlayLayout expected(960, 540, PlayLayout::Scaling::PixelAspect);
    EXPECT_FLOAT_EQ(screen->localScale.x, expected.ScaleX());
    EXPECT_FLOAT_EQ(screen->localScale.y, expected.Scale());
    EXPECT_GT(borderLit(), 0) << "the border is still blank";
}

namespace {

// Frames the machine runs per tick over a span of the driver's ticks (one clock: each main-loop
// tick runs the machine once).
void ExpectFramesPerTick(AppDriver& aApp, int aRate) {
    PlayScreen* play = aApp.Play();
    ASSERT_TRUE(aApp.RunUntil([&] { return play->IsRunning(); }));
    const int64_t ticks = play->MachineTicks(), frames = play->FrameCount();
    aApp.driver.Step(30);
    const int64_t dt = play->MachineTicks() - ticks, df = play->FrameCount() - frames;
    EXPECT_GE(dt, 30);
    EXPECT_EQ(df, dt * aRate) << df << " frames in " << dt << " ticks";
}

} // namespace

// Fast forward: held (Tab, a controller's right trigger) or toggled (the setting) at the chosen
// speed, 4x by default; it ends when the pause menu opens.
TEST(PlayerComfortsTest, FastForwardRunsFramesAtTheSetRate) {
    NEED_BUILT_GAME(game);
    struct Case {
        int speed; // 0: the default
        bool toggle;
        engine::Key key;
        int device;
    };
    for (const Case c :
         {Case{0, false, engine::Key::Tab, engine::KeyEvent::kKeyboard},
          Case{8, false, engine::Key::PadRightTrigger, 0}, Case{2, true, engine::Key::Tab, -1}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.toggle ? " toggled" : " held"));
        AppDriver app(540, 960);
        if (c.device == 0) app.driver.ConnectController("03000000de280000ff11000001000000", "Test pad");
        if (c.speed != 0) app.app->App().GetPrefs().SetInt("fastForwardSpeed", c.speed);
        if (c.toggle) app.app->App().GetPrefs().SetInt("fastForwardToggle", 1);
        OpenGame(app, game);
        const int rate = c.speed != 0 ? c.speed : 4;
        ExpectFramesPerTick(app, 1);
        app.driver.Key(c.key, true, c.device);
        EXPECT_TRUE(app.Play()->FastForward());
        ExpectFramesPerTick(app, rate);
        app.driver.Key(c.key, false, c.device);
        EXPECT_EQ(app.Play()->FastForward(), c.toggle) << "a held key's release ends it, a toggle's does not";
        if (c.toggle) {
            ExpectFramesPerTick(app, rate);
            app.driver.Press(c.key, c.device); // switched off again
        }
        ExpectFramesPerTick(app, 1);
        if (c.key == engine::Key::Tab) { // Alt+Tab goes to another window, not faster
            app.driver.Key(engine::Key::LeftAlt, true);
            app.driver.Press(engine::Key::Tab);
            app.driver.Key(engine::Key::LeftAlt, false);
            EXPECT_FALSE(app.Play()->FastForward());
        }
        app.driver.Key(c.key, true, c.device);
        app.driver.Press(engine::Key::Escape); // the menu ends it
        EXPECT_FALSE(app.Play()->FastForward());
    }
}
