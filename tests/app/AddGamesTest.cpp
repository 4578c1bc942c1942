// The ADD GAMES page: what a folder lists and in which order, and the page as a user drives it
// by touch, mouse, keyboard and controller: into a folder and up again, a long folder scrolling
// with the selection, a game file added with one line about it, a folder that cannot be read,
// and the folder shown last kept for the next time (also across a restart).
#include "AppDriver.h"

#include "app/screens/AddGamesScreen.h"
#include "app/storage/FolderListing.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/ScrollRect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;
namespace fs = std::filesystem;
using K = engine::Key;

namespace {

const fs::path DEMO = fs::path(OCTOPAD_SHARED_ROMS) / "nes15-1.0.0/nes15-NTSC.nes";

struct Tree {
    fs::path root = fs::temp_directory_path() / ("octopad-browse-" + std::to_string(::getpid()));
    Tree() {
        fs::remove_all(root);
        for (const char* folder : {"b-roms", "A-roms", ".hidden", "A-roms/deeper"})
            fs::create_directories(root / folder);
        for (const char* file : {"z.nes", "Y.NES", "a.zip", "notes.txt", ".secret.nes", "b-roms/x.nes"})
            std::ofstream(root / file) << "not a game";
        fs::create_symlink(root / "nowhere", root / "broken-link.nes");
    }
    ~Tree() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

std::vector<std::string> Names(const FolderListing& aListing) {
    std::vector<std::string> names;
    for (const FolderListing::Entry& entry : aListing.Entries())
        names.push_back(entry.name);
    return names;
}

AddGamesScreen* PageOf(AppDriver& aApp) {
    engine::Object* object = aApp.Find("AddGames");
    return object != nullptr && object->IsActiveInHierarchy() ? object->GetComponent<AddGamesScreen>()
                                                              : nullptr;
}

// The game list's ADD GAMES button, with the page's start folder set first.
AddGamesScreen* OpenPage(AppDriver& aApp, const fs::path& aStart) {
    aApp.driver.App().GetPrefs().SetString(AddGamesScreen::FOLDER_PREF, aStart.string());
    if (!aApp.Tap("AddGamesButton")) return nullptr;
    aApp.driver.Step(2);
    return PageOf(aApp);
}

} // namespace

TEST(AddGamesTest, AFolderListsTheWayUpFoldersThenGameFilesByName) {
    Tree tree;
    FolderListing listing;
    ASSERT_TRUE(listing.Read(tree.root / "." / ""));
    EXPECT_EQ(listing.Folder(), tree.root) << "the folder's own name, without a trailing separator or dot";
    // Hidden entries, other files and a link to nothing are left out; case does not sort.
    EXPECT_EQ(Names(listing),
              (std::vector<std::string>{"..", "A-roms", "b-roms", "a.zip", "Y.NES", "z.nes"}));
    EXPECT_EQ(listing.Entries().front().kind, FolderListing::Kind::Parent);
    EXPECT_EQ(listing.Entries().front().path, tree.root.parent_path());
    EXPECT_EQ(listing.Entries()[1].kind, FolderListing::Kind::Folder);
    EXPECT_EQ(listing.Entries().back().kind, FolderListing::Kind::Game);
    // The root has no way up; a folder that is not there cannot be read, and says why.
    ASSERT_TRUE(listing.Read("/"));
    EXPECT_TRUE(listing.Entries().empty() || listing.Entries().front().kind != FolderListing::Kind::Parent);
    EXPECT_FALSE(listing.Read(tree.root / "gone"));
    EXPECT_FALSE(listing.Error().empty());
    EXPECT_EQ(Names(listing), std::vector<std::string>{".."}) << "only the way up";
}

TEST(AddGamesTest, ThePageBrowsesAddsAndRemembersItsFolder) {
    Tree tree;
    AppDriver app;
    AddGamesScreen* page = OpenPage(app, tree.root);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Listing().Folder(), tree.root);
    for (const char* row : {"Row_..", "Row_A-roms", "Row_b-roms", "Row_a.zip", "Row_Y.NES", "Row_z.nes"})
        EXPECT_NE(app.Find(row), nullptr) << row;
    EXPECT_TRUE(app.Find("AddAllButton")->ActiveSelf()) << "the folder holds game files";

    // A tap opens a folder; its way up (a finger's tap this time) comes back, the folder selected.
    ASSERT_TRUE(app.Tap("Row_b-roms"));
    EXPECT_EQ(page->Listing().Folder(), tree.root / "b-roms");
    app.driver.ClickAt(app.CenterOf("Row_.."), 0);
    app.driver.Step(2);
    EXPECT_EQ(page->Listing().Folder(), tree.root);
    EXPECT_EQ(page->Focus().SelectedObject(), app.Find("Row_b-roms"));
    // Keys: Up and Enter open A-roms, Backspace goes up again.
    app.driver.Press(K::Down); // the first arrow shows the selection
    app.driver.Press(K::Up);
    EXPECT_EQ(page->Focus().SelectedObject(), app.Find("Row_A-roms"));
    app.driver.Press(K::Enter);
    app.driver.Step(2);
    EXPECT_EQ(page->Listing().Folder(), tree.root / "A-roms");
    EXPECT_EQ(app.Find("AddAllButton")->ActiveSelf(), false) << "no game files here";
    app.driver.Press(K::Backspace);
    app.driver.Step(2);
    EXPECT_EQ(page->Listing().Folder(), tree.root);
    // A controller: the d-pad and A add the selected file, and the line says why it was refused.
    const int pad = app.driver.ConnectController("03000000de280000ff11000001000000");
    for (int i = 0; i < 3; ++i)
        app.driver.Press(K::PadDown, pad); // A-roms -> b-roms -> a.zip -> Y.NES
    EXPECT_EQ(page->Focus().SelectedObject(), app.Find("Row_Y.NES"));
    app.driver.Press(K::PadA, pad);
    app.driver.Step(2);
    EXPECT_EQ(page->StatusSeverity(), MessageSeverity::Error);
    EXPECT_NE(page->StatusText().find("Y.NES"), std::string::npos) << page->StatusText();
    EXPECT_TRUE(app.app->Games().Library().entries().empty());

    // A folder that went away meanwhile cannot be opened: the page stays and says so.
    fs::remove_all(tree.root / "A-roms");
    ASSERT_TRUE(app.Tap("Row_A-roms"));
    EXPECT_EQ(page->Listing().Folder(), tree.root);
    EXPECT_EQ(page->StatusSeverity(), MessageSeverity::Error);
    EXPECT_NE(page->StatusText().find("Cannot open"), std::string::npos) << page->StatusText();

    // The folder shown last is where the page opens next, after a restart too; Escape goes back.
    ASSERT_TRUE(app.Tap("Row_b-roms"));
    app.driver.Press(K::Escape);
    app.driver.Step(2);
    EXPECT_EQ(PageOf(app), nullptr);
    app.Restart();
    ASSERT_TRUE(app.Tap("AddGamesButton"));
    app.driver.Step(2);
    ASSERT_NE(PageOf(app), nullptr);
    EXPECT_EQ(PageOf(app)->Listing().Folder(), tree.root / "b-roms");
}

TEST(AddGamesTest, AGameFileIsAddedAndALongFolderScrollsWithTheSelection) {
    if (!fs::exists(DEMO)) GTEST_SKIP() << "the public demo " << DEMO << " is missing";
    Tree tree;
    for (int i = 0; i < 40; ++i)
        std::ofstream(tree.root / ("filler-" + std::to_string(100 + i) + ".nes")) << "x";
    fs::copy_file(DEMO, tree.root / "zz Demo (USA) [!].nes");
    AppDriver app;
    AddGamesScreen* page = OpenPage(app, tree.root);
    ASSERT_NE(page, nullptr);
    auto* scroll = app.Find("List")->GetComponent<engine::ScrollRect>();
    EXPECT_GT(scroll->MaxOffset().y, 0.0f) << "the rows do not fit: the list scrolls";
    // The wheel scrolls it, and so does a finger's drag, which adds nothing on the way.
    const engine::Vec2 middle = app.Find("List")->ScreenRect().Center();
    app.driver.Wheel(middle, -2);
    EXPECT_GT(scroll->Offset().y, 0.0f);
    app.driver.Wheel(middle, 10);
    EXPECT_EQ(scroll->Offset().y, 0.0f);
    app.driver.Down(middle, 0);
    app.driver.Move(middle - engine::Vec2{0, 150}, 0);
    app.driver.Up(middle - engine::Vec2{0, 150}, 0);
    EXPECT_GT(scroll->Offset().y, 100.0f);
    EXPECT_EQ(page->StatusText(), "") << "a drag is no tap";
    scroll->SetOffset({0, 0});
    // The selection walks down past the bottom: the list follows it.
    app.driver.Press(K::Down);
    for (size_t i = 1; i < page->Listing().Entries().size(); ++i)
        app.driver.Press(K::Down);
    engine::Object* last = app.Find("Row_zz Demo (USA) [!].nes");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(page->Focus().SelectedObject(), last);
    EXPECT_GT(scroll->Offset().y, 0.0f);
    const engine::Rect view = app.Find("List")->ScreenRect(), row = last->ScreenRect();
    EXPECT_GE(row.y, view.y - 0.5f);
    EXPECT_LE(row.y + row.h, view.y + view.h + 0.5f) << "the selected row is in view";
    // Enter adds it: one line names the game by its cleaned title, the row says it is in the list.
    app.driver.Press(K::Enter);
    app.driver.Step(2);
    ASSERT_EQ(app.app->Games().Library().entries().size(), 1u);
    EXPECT_EQ(page->StatusSeverity(), MessageSeverity::Info);
    EXPECT_EQ(page->StatusText(), "Added zz Demo.");
    EXPECT_EQ(last->FindChild("Tag")->GetComponent<engine::Label>()->text, "IN LIST");
    // Back on the game list, the new game has its tile.
    ASSERT_TRUE(app.Tap("BackButton"));
    EXPECT_NE(app.Find("Game_" + app.app->Games().Library().entries().front().gameName), nullptr);
}
