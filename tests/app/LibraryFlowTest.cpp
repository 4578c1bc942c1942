// Games of the player's own, through the app as a user meets them: files dropped onto the
// window (two public demos and a bad file), played, saved into a slot and loaded again after a
// restart; the order of play; removing a game with its question; a damaged index and a vanished
// game file at start. The demos are read from the public ROM folder by path; without it the
// tests skip.
#include "AppDriver.h"

#include "app/GameCollection.h"
#include "app/screens/GameListScreen.h"
#include "app/screens/SlotDialog.h"
#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "emulator/NES.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;
namespace fs = std::filesystem;

namespace {

const fs::path DEMO_A = fs::path(OCTOPAD_SHARED_ROMS) / "nes15-1.0.0/nes15-NTSC.nes";
const fs::path DEMO_B = fs::path(OCTOPAD_SHARED_ROMS) / "ny2011/ny2011.nes";

// A macro, not a function, because GTEST_SKIP returns from the function it stands in, so it has to
// expand inside the test body. One missing demo is enough to skip.
#define NEED_DEMOS()                                                                                         \
    if (!fs::exists(DEMO_A) || !fs::exists(DEMO_B))                                                          \
    GTEST_SKIP() << "the public demos are not in " << OCTOPAD_SHARED_ROMS << " (nes15, ny2011)"

// A fresh folder of its own for a test (removed at the end).
struct Folder {
    fs::path path;
    // The process id keeps test processes running side by side apart. Within one process only
    // aName does that, so two folders alive at once need different names, as "flow" and
    // "flow-files" have.
    explicit Folder(const std::string& aName)
        : path(fs::temp_directory_path() / ("octopad-lib-" + aName + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        // With an error code, remove_all reports a failure there and not by an exception, which
        // would end the program if it left a destructor.
        std::error_code error;
        fs::remove_all(path, error);
    }
    fs::path Write(const std::string& aName, const std::string& aBytes) const {
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before the path is handed out.
        std::ofstream(path / aName, std::ios::binary) << aBytes;
        return path / aName;
    }
};

// Null when the list is absent and also when it is hidden, so a non-null result doubles as the
// sign that the list is on screen. Tests call it again after visiting another screen instead of
// keeping an old pointer.
GameListScreen* List(AppDriver& aApp) {
    engine::Object* object = aApp.Find("ListGame");
    return object != nullptr && object->IsActiveInHierarchy() ? object->GetComponent<GameListScreen>()
                                                              : nullptr;
}

// The names come in the library's own entry order, which need not be the order of the tiles;
// ShownGames gives that one.
std::vector<std::string> LibraryNames(AppDriver& aApp) {
    std::vector<std::string> names;
    for (const LibraryEntry& entry : aApp.app->Games().Library().entries())
        names.push_back(entry.gameName);
    return names;
}

bool AskShowing(AppDriver& aApp) {
    engine::Object* dialog = aApp.Find("ResumeDialog");
    return dialog != nullptr && dialog->IsActiveInHierarchy();
}

// A failed ASSERT leaves only this helper and the calling test goes on, so the caller checks for
// the slot file afterwards. The wait asks for both conditions because a running game alone would
// not show that the save task has ended.
void SaveInto(AppDriver& aApp, int aSlot) {
    ASSERT_TRUE(aApp.Tap("Func3Button"));
    ASSERT_TRUE(aApp.Tap("Slot" + std::to_string(aSlot)));
    ASSERT_TRUE(
        aApp.RunUntil([&] { return aApp.Play() && aApp.Play()->IsRunning() && !aApp.Play()->TaskBusy(); }));
}

} // namespace

// Two app runs share one data folder: the end of the inner block is the shutdown, the driver after
// it the restart. The folders are declared first so that they are destroyed last, after the apps
// that use them.
TEST(LibraryFlowTest, DroppedGamesPlaySaveAndLoadAfterARestart) {
    NEED_DEMOS();
    Folder data("flow");
    Folder files("flow-files");
    // The space after \x1a matters: a hex escape takes in every hex digit that follows, and the b
    // of "but" is one.
    const fs::path bad = files.Write("broken.nes", "NES\x1a but nothing after it");
    std::string played;
    std::vector<uint32_t> saved;
    {
        AppDriver app(540, 960, data.path.string());
        app.driver.DropFiles({DEMO_A.string(), DEMO_B.string(), bad.string()});
        app.driver.Step(2);
        GameListScreen* list = List(app);
        ASSERT_NE(list, nullptr);
        const std::vector<std::string> names = LibraryNames(app);
        ASSERT_EQ(names.size(), 2u) << "the two demos are in the library, the bad file is not";
        for (const std::string& name : names) {
            // The name becomes part of file names such as name + ".sav", so it has to be plain.
            EXPECT_TRUE(NES::isPlainGameName(name)) << name;
            EXPECT_NE(app.Find("Game_" + name), nullptr) << "a tile for " << name;
        }
        // One line tells all: what came in, and why the bad file did not.
        const std::string notice = list->NoticeText();
        EXPECT_NE(notice.find("Added 2 games"), std::string::npos) << notice;
        EXPECT_NE(notice.find("broken.nes"), std::string::npos) << notice;
        EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 0) << notice;
        EXPECT_EQ(app.Find("Notice")->FindChild("Text")->GetComponent<engine::Label>()->color,
                  Widgets::ColorOf(Theme::DANGER))
            << "a refused file makes the line a warning";
        // Dropping the same file again selects what is there and adds nothing.
        app.driver.DropFiles({DEMO_A.string()});
        EXPECT_EQ(LibraryNames(app).size(), 2u);
        EXPECT_NE(List(app)->NoticeText().find("in the list already"), std::string::npos)
            << List(app)->NoticeText();

        played = names.front();
        ASSERT_TRUE(app.Tap("Game_" + played));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
        ASSERT_TRUE(app.RunFrames(90));
        EXPECT_EQ(*app.Play()->Machine()->_romId, played);
        // Two black pictures would match, so without this check the comparison at the end could
        // pass without proving anything.
        ASSERT_GT(NonBlack(app.Picture()), 1000u) << "the demo draws its picture";
        SaveInto(app, 2);
        // Taken after the save, when the game is running again, so it may be some frames past the
        // saved moment; the loose limit of 0.2 at the end allows for that.
        saved = app.Picture();
        ASSERT_TRUE(fs::exists(app.Data("slot2.save")));
    }
    AppDriver app(540, 960, data.path.string());
    // After the restart the library is there, and the game played last comes first.
    EXPECT_EQ(LibraryNames(app).size(), 2u);
    GameListScreen* list = List(app);
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->ShownGames().empty());
    EXPECT_EQ(list->ShownGames().front(), played) << "most recently played first";
    // No game is running when the slots are opened from the list, so choosing slot 2 has to start
    // the right game as well as load its state. The null check comes first in the wait because
    // there is no play screen until then.
    ASSERT_TRUE(app.Tap("LoadSaveButton"));
    ASSERT_TRUE(app.Tap("Slot2"));
    ASSERT_TRUE(app.RunUntil(
        [&] { return app.Play() != nullptr && app.Play()->IsRunning() && !app.Play()->TaskBusy(); }));
    app.RunFor(0.1);
    EXPECT_EQ(*app.Play()->Machine()->_romId, played);
    EXPECT_LT(Difference(saved, app.Picture()), 0.2) << "the loaded slot shows the saved picture";
}

TEST(LibraryFlowTest, TheGridOrdersByPlayAndShowsAThumbnailOnceMade) {
    NEED_DEMOS();
    NEED_BUILT_GAME(game);
    AppDriver app;
    // The first start: the built-in games in their order, then the library's.
    const std::vector<fs::path> demo{DEMO_B};
    const GameCollection::AddResult added = app.app->AddFiles(demo);
    ASSERT_EQ(added.games.size(), 1u);
    const std::string name = added.games.front();
    GameListScreen* list = List(app);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> shown = list->ShownGames();
    EXPECT_EQ(shown.front(), BuiltInGames::AllGames().front());
    EXPECT_EQ(shown.back(), name);
    // Its tile shows the placeholder until the library has made the picture, then the picture.
    auto* picture = app.Find("Game_" + name)->FindChild("Picture")->GetComponent<engine::Image>();
    ASSERT_TRUE(app.RunUntil([&] { return !app.app->Games().Library().thumbnailsRunning(); }, 30.0));
    app.driver.Step(2);
    ASSERT_TRUE(app.app->Games().Library().hasThumbnail(name));
    // A NES picture is 256 pixels wide, while the placeholder checked in MessagesTest.cpp is 64,
    // so the width tells the two apart.
    EXPECT_EQ(picture->sprite->GetTexture()->Width(), 256)
        << "the game's own picture replaced the placeholder";
    // Played games move to the front, the latest first.
    for (const std::string& play : {name, game}) {
        ASSERT_TRUE(app.Tap("Game_" + play));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->GameReady(); }));
        app.app->Manager().GoBack();
        ASSERT_TRUE(app.RunUntil([&] { return List(app) != nullptr; }));
        app.driver.Step(2);
    }
    shown = List(app)->ShownGames();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], game);
    EXPECT_EQ(shown[1], name);
}

TEST(LibraryFlowTest, RemovingAsksFirstAndTheSecondChoiceTakesTheSaves) {
    NEED_DEMOS();
    AppDriver app;
    const std::vector<fs::path> demos{DEMO_A, DEMO_B};
    const GameCollection::AddResult added = app.app->AddFiles(demos);
    ASSERT_EQ(added.games.size(), 2u);
    const std::string first = added.games[0], second = added.games[1];
    // Battery files written by hand, so that each kind of removal can be seen to leave or take
    // them.
    for (const std::string& name : added.games)
        std::ofstream(app.Data(name + ".sav")) << "battery";
    GameListScreen* list = List(app);
    ASSERT_NE(list, nullptr);

    // A right click asks; CANCEL (chosen first) keeps the game.
    auto* grid = app.Find("Grid")->GetComponent<ThumbGrid>();
    // Clicks go to a screen position, so the tile is scrolled into view and a step is run before
    // CenterOf reads where it is.
    grid->Reveal(*app.Find("Game_" + first)); // the library's tiles come after the built-in ones
    app.driver.Step(1);
    app.driver.RightClick(app.CenterOf("Game_" + first));
    ASSERT_TRUE(list->AskingToRemove());
    app.driver.Press(engine::Key::Enter);
    app.driver.Step(2);
    EXPECT_FALSE(AskShowing(app));
    EXPECT_EQ(LibraryNames(app).size(), 2u);
    // A long press asks too; REMOVE takes the game and leaves its battery file.
    app.driver.LongPress(app.CenterOf("Game_" + first), 0);
    ASSERT_TRUE(list->AskingToRemove());
    ASSERT_TRUE(app.Tap("SaveButton")); // the dialog's first choice: REMOVE
    app.driver.Step(2);
    EXPECT_EQ(LibraryNames(app), std::vector<std::string>{second});
    EXPECT_EQ(app.Find("Game_" + first), nullptr);
    EXPECT_TRUE(fs::exists(app.Data(first + ".sav"))) << "its saves stay";
    EXPECT_NE(list->NoticeText().find("Removed"), std::string::npos) << list->NoticeText();
    // Delete on a built-in game's tile says they stay; on a library game's tile it asks.
    const std::vector<std::string> shown = list->ShownGames();
    // Select takes a position in the shown list, which was read after the first removal so that
    // positions are current. A missing name gives shown.size(), which the check below uses to skip
    // a built-in game that is not listed.
    const auto index = [&](const std::string& aName) {
        return int(std::find(shown.begin(), shown.end(), aName) - shown.begin());
    };
    if (!BuiltInGames::AllGames().empty() && index(BuiltInGames::AllGames().front()) < int(shown.size())) {
        list->Focus().Select(index(BuiltInGames::AllGames().front()));
        app.driver.Press(engine::Key::Delete);
        EXPECT_FALSE(AskShowing(app));
        EXPECT_NE(list->NoticeText().find("built in"), std::string::npos) << list->NoticeText();
    }
    list->Focus().Select(index(second));
    app.driver.Press(engine::Key::Delete);
    ASSERT_TRUE(list->AskingToRemove());
    ASSERT_TRUE(app.Tap("LoadButton")); // the second choice: REMOVE WITH SAVES
    app.driver.Step(2);
    EXPECT_TRUE(LibraryNames(app).empty());
    EXPECT_FALSE(fs::exists(app.Data(second + ".sav"))) << "its battery file went with it";
    EXPECT_FALSE(fs::exists(app.driver.DataPath() + "/games/" + second + ".nes"));
}

TEST(LibraryFlowTest, ADamagedIndexIsRebuiltAndAVanishedGameIsDroppedWithAMessage) {
    NEED_DEMOS();
    Folder data("index");
    std::vector<std::string> names;
    {
        AppDriver app(540, 960, data.path.string());
        const std::vector<fs::path> demos{DEMO_A, DEMO_B};
        names = app.app->AddFiles(demos).games;
        ASSERT_EQ(names.size(), 2u);
    }
    const fs::path games = data.path / GameLibrary::GAMES_FOLDER;
    // Done between two runs, when no app is alive to write the index again. The game files
    // themselves stay untouched, and they are what the rebuild works from.
    std::ofstream(games / GameLibrary::INDEX_FILE, std::ios::trunc) << "\x01\x02 not an index at all\n\xff";
    {
        AppDriver app(540, 960, data.path.string());
        std::vector<std::string> now = LibraryNames(app);
        // A rebuild need not find the games in the order they were added, so both lists are sorted
        // before they are compared. Sorting a copy keeps names in its first order for names[0] and
        // names[1] below.
        std::sort(now.begin(), now.end());
        std::vector<std::string> before = names;
        std::sort(before.begin(), before.end());
        EXPECT_EQ(now, before) << "rebuilt from the games folder";
        ASSERT_NE(List(app), nullptr);
        EXPECT_FALSE(List(app)->NoticeText().empty()) << "the rebuild is told";
        for (const std::string& name : names)
            EXPECT_NE(app.Find("Game_" + name), nullptr) << name;
    }
    // The opposite damage: the index is left as it is and one game file goes away.
    fs::remove(games / (names[0] + ".nes"));
    AppDriver app(540, 960, data.path.string());
    EXPECT_EQ(LibraryNames(app), std::vector<std::string>{names[1]});
    ASSERT_NE(List(app), nullptr);
    EXPECT_EQ(app.Find("Game_" + names[0]), nullptr);
    EXPECT_NE(app.Find("Game_" + names[1]), nullptr);
    EXPECT_NE(List(app)->NoticeText().find("gone"), std::string::npos) << List(app)->NoticeText();
}

TEST(LibraryFlowTest, ADroppedFolderAddsTheGameFilesInIt) {
    NEED_DEMOS();
    Folder files("folder-drop");
    fs::copy_file(DEMO_A, files.path / "first.nes");
    files.Write("readme.txt", "not a game");
    fs::create_directories(files.path / "inner");
    // This has to be a different game from first.nes: a second copy of the same one would count as
    // already in the list and hide a search that went into subfolders.
    fs::copy_file(DEMO_B, files.path / "inner" / "second.nes");
    fs::create_directories(files.path / "empty");
    AppDriver app;
    app.driver.DropFiles({files.path.string()});
    ASSERT_EQ(LibraryNames(app).size(), 1u) << "the folder's own game file, not its subfolder's";
    // The title comes from the file's name without its ending: first.nes gives "first".
    EXPECT_EQ(app.app->Games().Library().entries().front().title, "first");
    app.driver.DropFiles({(files.path / "empty").string()});
    ASSERT_NE(List(app), nullptr);
    EXPECT_NE(List(app)->NoticeText().find("holds no game files"), std::string::npos)
        << List(app)->NoticeText();
    EXPECT_EQ(LibraryNames(app).size(), 1u);
}
