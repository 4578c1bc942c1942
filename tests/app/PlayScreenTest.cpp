// The play screen's own rules, on the headless application: a game that cannot start or that
// crashes tells the user, saves are the bytes of a stopped machine, storage edge cases.
#include "AppDriver.h"

#include "app/BuiltInGames.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SettingsPage.h"
#include "app/storage/EngineStorage.h"
#include "app/ui/Widgets.h"
#include "common/SaveUtils.h"
#include "emulator/NES.h"
#include "engine/Label.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

std::filesystem::path TempFolder(const std::string& aName) {
    auto path =
        std::filesystem::temp_directory_path() / ("octopad-" + aName + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// A plain-board image whose first instruction is an invalid opcode.
void WriteCrashingRom(const std::filesystem::path& aFile) {
    std::vector<uint8_t> rom(16 + 16384 + 8192, 0);
    const uint8_t header[] = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0};
    std::copy(std::begin(header), std::end(header), rom.begin());
    for (int i = 0; i < 16384; ++i)
        rom[16 + i] = 0x02;  // not an opcode of the 6502
    rom[16 + 0x3FFC] = 0x00; // reset vector: $C000
    rom[16 + 0x3FFD] = 0xC0;
    std::ofstream(aFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(rom.data()), std::streamsize(rom.size()));
}

struct Resources {
    std::filesystem::path folder = TempFolder("res");
    Resources() {
        WriteCrashingRom(folder / "crasher.nes");
        std::ofstream(folder / "broken.nes") << "this is not a game image";
    }
    ~Resources() { std::filesystem::remove_all(folder); }
};

std::unique_ptr<AppDriver> WithResources(const std::filesystem::path& aFolder) {
    // AppDriver takes the built games; these tests bring their own images.
    auto app = std::make_unique<AppDriver>();
    app->app.reset();
    app->driver.App().GetResources().SetRoot(aFolder.string());
    app->Start();
    return app;
}

} // namespace

TEST(PlayScreenTest, AGameThatCannotStartIsToldAndTheListReturns) {
    Resources res;
    auto app = WithResources(res.folder);
    for (const char* name : {"broken", "missing-game"}) {
        app->app->Manager().GoTo(std::make_unique<PlayPage>(name), true);
        app->driver.Step(3);
        ASSERT_NE(app->Play(), nullptr);
        EXPECT_FALSE(app->Play()->GameReady());
        EXPECT_FALSE(app->Play()->IsRunning()); // no frame runs without a game
        EXPECT_EQ(app->Play()->MessageText().rfind(std::string("Could not start ") + name, 0), 0u)
            << app->Play()->MessageText();
        app->driver.StepSeconds(PlayScreen::MESSAGE_SECONDS + 0.5);
        EXPECT_EQ(app->driver.Scenes().GetActiveScene()->Name(), "ListGameScene") << name;
    }
}

TEST(PlayScreenTest, ACrashedGameSaysSoAndStops) {
    Resources res;
    auto app = WithResources(res.folder);
    app->app->Manager().GoTo(std::make_unique<PlayPage>("crasher"), true);
    app->driver.Step(3);
    ASSERT_TRUE(app->RunUntil([&] { return app->Play()->Crashed(); }));
    app->driver.Step(2);
    EXPECT_FALSE(app->Play()->IsRunning());
    // The CPU names the address one less than the opcode's (its REG_PC convention): the
    // opcode at $C000 is reported as $BFFF, as the core's own tests pin it.
    EXPECT_EQ(app->Play()->StatusText().rfind("Game crashed, invalid opcode at address $BFFF", 0), 0u)
        << app->Play()->StatusText();
    EXPECT_TRUE(app->Find("Status")->IsActiveInHierarchy());
    // The way out still works.
    EXPECT_TRUE(app->Tap("Func1Button"));
    EXPECT_EQ(app->driver.Scenes().GetActiveScene()->Name(), "ListGameScene");
}

// A save writes the bytes of the stopped machine; its picture only after the snapshot.
TEST(PlayScreenTest, ASaveIsTheSnapshotOfTheStoppedMachine) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    app.app->Manager().GoTo(std::make_unique<PlayPage>(game), true);
    app.driver.Step(3);
    ASSERT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); }));
    app.RunFor(0.3);
    PlayScreen* play = app.Play();
    ASSERT_TRUE(app.Tap("Func2Button")); // settings on top: the game is paused
    ASSERT_FALSE(play->IsRunning());
    const auto expected = play->Machine()->ToBytes();
    ASSERT_TRUE(expected.has_value());
    play->Save("slot5.save");
    ASSERT_TRUE(app.RunUntil([&] { return !play->TaskBusy(); }));
    EXPECT_FALSE(play->IsRunning()); // still hidden: it does not resume behind the menu
    EXPECT_EQ(SaveUtils::LoadFile(app.Data("slot5.save")), expected);
    EXPECT_TRUE(std::filesystem::exists(app.Data("slot5.save.png")));
    // The message shows in the colour of its severity.
    const auto messageColor = [&] {
        return app.Find("Message")->FindChild("Text")->GetComponent<engine::Label>()->color;
    };
    EXPECT_EQ(play->MessageText(), "Game saved.");
    EXPECT_EQ(messageColor(), Widgets::ColorOf(Theme::TEXT));
    // Names that are not slot file names are refused.
    play->Save("../escape.save");
    EXPECT_FALSE(play->TaskBusy());
    EXPECT_EQ(play->MessageText(), "Could not save: not a slot name.");
    EXPECT_EQ(messageColor(), Widgets::ColorOf(Theme::DANGER));
}

// A save that cannot be written says what stood in the way (it used to guess "disk full?"): a
// folder in the slot file's place, a data folder the program may not write. Root writes into
// any folder, so as root the read-only folder is /sys, which refuses new files even to root.
TEST(PlayScreenTest, ASaveThatCannotBeWrittenSaysWhy) {
    NEED_BUILT_GAME(game);
    const auto saveAndTell = [&](AppDriver& aApp, const std::string& aSlot) {
        aApp.app->Manager().GoTo(std::make_unique<PlayPage>(game), true);
        aApp.driver.Step(3);
        EXPECT_TRUE(aApp.RunUntil([&] { return aApp.Play() != nullptr && aApp.Play()->IsRunning(); }));
        if (aApp.Play() == nullptr) return std::string("no play screen");
        aApp.Play()->Save(aSlot);
        EXPECT_TRUE(aApp.RunUntil([&] { return !aApp.Play()->TaskBusy(); }));
        EXPECT_TRUE(aApp.Play()->GameReady()); // the game goes on
        return aApp.Play()->MessageText();
    };
    {
        AppDriver app;
        std::filesystem::create_directory(app.Data("slot2.save"));
        EXPECT_EQ(saveAndTell(app, "slot2.save"),
                  "Could not save: a folder is in the way of the slot's file.");
    }
    std::filesystem::path readOnly;
    std::filesystem::path made;
    if (::geteuid() != 0) {
        made = readOnly = TempFolder("read-only");
        std::filesystem::permissions(readOnly,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    } else if (const int fd = ::open("/sys/octopad-probe", O_WRONLY | O_CREAT | O_EXCL, 0600);
               fd < 0 && errno == EACCES) {
        readOnly = "/sys";
    } else {
        if (fd >= 0) {
            ::close(fd);
            ::unlink("/sys/octopad-probe");
        }
        GTEST_SKIP() << "running as root without a folder that refuses root's writes (/sys)";
    }
    {
        AppDriver app(540, 960, readOnly.string());
        EXPECT_EQ(saveAndTell(app, "slot0.save"),
                  "Could not save: no permission to write in the data folder.");
    }
    if (!made.empty()) {
        std::filesystem::permissions(made, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(made);
    }
}

TEST(PlayScreenTest, StorageEdgeCases) {
    // A new --data folder with missing parents is created.
    const auto root = TempFolder("data");
    const auto nested = root / "a" / "b" / "c";
    {
        AppDriver app(540, 960, nested.string());
        EXPECT_TRUE(std::filesystem::is_directory(nested));
        EngineStorage storage(app.driver.App());
        EXPECT_EQ(app.driver.App().DataPath(), nested.string());
        EXPECT_EQ(storage.DataFile("slot0.save"), nested.string() + "/slot0.save");
        // LoadTexture reports the decoder's result.
        std::ofstream(nested / "junk.png") << "not a picture";
        auto texture = engine::Texture::Create(1, 1);
        EXPECT_FALSE(EngineStorage::LoadTexture((nested / "junk.png").string(), *texture));
        EXPECT_FALSE(EngineStorage::LoadTexture((nested / "none.png").string(), *texture));
        auto picture = engine::Texture::Create(3, 2);
        picture->Fill(0xFF112233u);
        EXPECT_TRUE(EngineStorage::SaveTexture(*picture, (nested / "ok.png").string(), true));
        EXPECT_FALSE(EngineStorage::SaveTexture(*picture, (nested / "ok.png").string(), false));
        EXPECT_TRUE(EngineStorage::LoadTexture((nested / "ok.png").string(), *texture));
        EXPECT_EQ(texture->Width(), 3);
        EXPECT_EQ(texture->GetPixel(2, 1), 0xFF112233u);
        // Booleans: missing is false.
        EXPECT_FALSE(storage.LoadBoolSetting("never-written"));
        storage.SaveBoolSetting("flag", true);
        EXPECT_TRUE(storage.LoadBoolSetting("flag"));
        EXPECT_FALSE(storage.LoadResources("rally_thumb").has_value()); // a picture is no byte asset
    }
    std::filesystem::remove_all(root);
}

// While sound is off (as it starts), a game opens with a hint that says so and where to switch
// it on; with sound on there is none.
TEST(PlayScreenTest, AGameOpensWithASoundOffHintWhileSoundIsOff) {
    NEED_BUILT_GAME(game);
    for (const bool soundOn : {false, true}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        AppDriver app;
        app.app->Manager().SetSettingSound(soundOn);
        ASSERT_TRUE(app.Tap("Game_" + game));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
        engine::Object* hint = app.Find("Hint");
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->IsActiveInHierarchy(), !soundOn);
        EXPECT_EQ(app.Play()->MessageText(), "") << "the message strip stays free";
        if (!soundOn) {
            // Sound switched on meanwhile (in the settings): the hint goes.
            app.app->Manager().SetSettingSound(true);
            app.driver.Step(1);
            EXPECT_FALSE(hint->IsActiveInHierarchy());
        }
    }
}

// One clock: a key delivered in a main-loop frame reaches the machine before that frame's tick
// runs it, so the game reads it in that tick's frame; the game draws what it read in its next
// frame (its own frame of delay), which is drawn at the next tick. So the picture changes in the
// frame after the press, every time. Picslide is a still picture until a piece slides, and Left
// and Right in turn slide a piece there and back.
TEST(PlayScreenTest, AKeyShowsInTheFrameAfterThePress) {
    if (!HaveGame("picslide")) GTEST_SKIP() << "this build has no Picslide";
    AppDriver app;
    ASSERT_TRUE(app.Tap("Game_picslide"));
    ASSERT_NE(app.Play(), nullptr);
    app.driver.Step(60);
    app.driver.Press(engine::Key::Enter); // the title: start a round
    app.driver.Step(90);
    std::vector<int> delays;
    for (int press = 0; press < 6; ++press) {
        const std::vector<uint32_t> before = app.Picture();
        const int64_t frame = app.Play()->FrameCount();
        app.driver.Key(press % 2 == 0 ? engine::Key::Left : engine::Key::Right, true); // one frame
        ASSERT_EQ(app.Play()->FrameCount(), frame + 1) << "the frame of the press ran in its tick";
        int delay = 0;
        while (app.Picture() == before && delay < 20) {
            app.driver.Step(1);
            ++delay;
        }
        app.driver.Key(press % 2 == 0 ? engine::Key::Left : engine::Key::Right, false);
        app.driver.Step(20);
        if (delay < 20) delays.push_back(delay);
    }
    ASSERT_GE(delays.size(), 5u) << "the pieces did not move";
    for (int delay : delays)
        EXPECT_EQ(delay, 1) << "frames after the press's own until the picture changed";
}

// A key's down and up read in the same main-loop frame (a tap shorter than a frame) hold the
// button for that frame, so the game sees it: Start on Picslide's title begins a round.
TEST(PlayScreenTest, ATapShorterThanAFrameStillReachesTheGame) {
    if (!HaveGame("picslide")) GTEST_SKIP() << "this build has no Picslide";
    AppDriver app;
    ASSERT_TRUE(app.Tap("Game_picslide"));
    ASSERT_NE(app.Play(), nullptr);
    app.driver.Step(60);
    const std::vector<uint32_t> title = app.Picture();
    for (bool pressed : {true, false}) {
        engine::AppEvent e;
        e.type = engine::AppEvent::Type::Key;
        e.key = {engine::Key::Enter, pressed, false, engine::KeyEvent::kKeyboard};
        app.driver.App().InjectEvent(e);
    }
    app.driver.Step(60);
    EXPECT_GT(Difference(title, app.Picture()), 0.2) << "the round did not start";
}
