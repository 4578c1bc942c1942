// Messages instead of blank screens: a resources folder without the games says what is missing
// and where it was looked for, a game without its thumbnail shows a placeholder card, and a
// setting that cannot be written says so.
#include "AppDriver.h"

#include "app/navigation/GameListPage.h"
#include "app/navigation/Navigator.h"
#include "app/screens/GameListScreen.h"
#include "app/screens/SettingsScreen.h"
#include "engine/Image.h"
#include "engine/Prefs.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;
namespace fs = std::filesystem;

namespace {

// The returned path does not exist yet: the "missing" case needs it that way, and the other
// callers create the folder themselves. The caller also deletes it at the end.
fs::path Fresh(const std::string& aName) {
    const fs::path dir =
        fs::temp_directory_path() / ("octopad-msg-" + aName + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

// The game list on another resources folder.
GameListScreen* ListOn(AppDriver& aApp, const fs::path& aResources) {
    // The root is changed first, so that the list page loaded next looks in the new folder.
    aApp.driver.App().GetResources().SetRoot(aResources.string());
    aApp.app->Manager().GoTo(std::make_unique<GameListPage>(), true);
    aApp.driver.Step(3);
    engine::Object* list = aApp.Find("ListGame");
    return list != nullptr ? list->GetComponent<GameListScreen>() : nullptr;
}

TEST(MessagesTest, AResourcesFolderWithoutTheGamesSaysWhatIsMissingAndWhere) {
    // Each row names a case, puts the folder into that state and gives the reason the message must
    // show after the path.
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
    } cases[] = {
        {"missing", [](const fs::path&) {}, "THE FOLDER DOES NOT EXIST"},
        {"empty", [](const fs::path& d) { fs::create_directories(d); }, "THE FOLDER IS EMPTY"},
        {"other files",
         [](const fs::path& d) {
             fs::create_directories(d);
             std::ofstream(d / "notes.txt") << "not a game";
         },
         "IT HOLDS NONE OF THE GAMES"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = Fresh(c.what);
        c.make(dir);
        AppDriver app;
        GameListScreen* list = ListOn(app, dir);
        ASSERT_NE(list, nullptr);
        const std::string text = list->NoGamesText();
        // rfind with position 0 can match only at the start, so a result of 0 means the text
        // begins this way, and more may follow the reason. For the missing folder the reason reads
        // THE FOLDER DOES NOT EXIST, one blank line below the path.
        EXPECT_EQ(
            text.rfind("NO GAMES FOUND\n\nLOOKED IN THE RESOURCES FOLDER\n" + dir.string() + "\n\n" + c.why,
                       0),
            0u)
            << text;
        ASSERT_NE(app.Find("NoGames"), nullptr);
        EXPECT_TRUE(app.Find("NoGames")->IsActiveInHierarchy()) << "shown, not an empty grid";
        EXPECT_EQ(app.Find("Grid")->GetComponent<ThumbGrid>()->Items().size(), 0u);
        fs::remove_all(dir);
    }
}

TEST(MessagesTest, AGameWithoutItsThumbnailShowsAPlaceholderCard) {
    NEED_BUILT_GAME(game);
    const fs::path dir = Fresh("nothumb");
    fs::create_directories(dir);
    // Only the game file is copied, so its thumbnail is what is missing; the list must still count
    // this folder as holding a game.
    fs::copy_file(ResourcesDir() + "/" + game + ".nes", dir / (game + ".nes"));
    AppDriver app;
    GameListScreen* list = ListOn(app, dir);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->NoGamesText(), "");
    EXPECT_FALSE(app.Find("NoGames")->IsActiveInHierarchy());
    engine::Object* card = app.Find("Game_" + game);
    ASSERT_NE(card, nullptr) << "listed although its thumbnail is missing";
    const auto& texture = card->FindChild("Picture")->GetComponent<engine::Image>()->sprite->GetTexture();
    EXPECT_EQ(texture->Width(), 64) << "the placeholder picture";
    ASSERT_TRUE(app.Tap("Game_" + game));
    EXPECT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }))
        << "and it plays";
    fs::remove_all(dir);
}

TEST(MessagesTest, ASettingThatCannotBeWrittenSaysSo) {
    AppDriver app;
    ASSERT_TRUE(app.Tap("SettingButton"));
    auto* settings = app.Find("Setting")->GetComponent<SettingsScreen>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ShownHelp().find(SettingsScreen::STORE_FAILED), std::string::npos);
    // A folder in the preference file's place: the write cannot replace it.
    const std::string prefs = app.driver.App().GetPrefs().File();
    // create_directory fails while a file of that name exists, so the file goes first. A folder in
    // the way blocks the write even for root, whom file permissions would not stop.
    fs::remove(prefs);
    fs::create_directory(prefs);
    ASSERT_TRUE(app.Tap("Toggle")); // sound
    // The failure text must stand at the start of the help, while the checks for its absence
    // search the whole of it.
    EXPECT_EQ(settings->ShownHelp().rfind(SettingsScreen::STORE_FAILED, 0), 0u) << settings->ShownHelp();
    EXPECT_TRUE(app.app->Manager().SettingSound()) << "the change holds for this run";
    // The folder is empty, so remove can take it away, and the next toggle has room to write a
    // file again.
    fs::remove(prefs);
    ASSERT_TRUE(app.Tap("Toggle"));
    EXPECT_EQ(settings->ShownHelp().find(SettingsScreen::STORE_FAILED), std::string::npos) << "written again";
    // The drag pad switch the same way.
    fs::remove(prefs);
    fs::create_directory(prefs);
    // Tap("Toggle") above reaches the sound switch, so this one of the same name is found through
    // its row and clicked by position.
    app.driver.ClickAt(app.Find("PadRow")->FindChild("Toggle")->ScreenRect().Center());
    app.driver.Step(2);
    EXPECT_EQ(settings->ShownHelp().rfind(SettingsScreen::STORE_FAILED, 0), 0u) << settings->ShownHelp();
    fs::remove(prefs);
}

} // namespace
