// The menus by keyboard and controller: arrows or the d-pad move a visible selection over the
// game list, the save slots, the settings and the dialogs, Enter or A choose, Escape or B go
// back; Escape on the first screen asks whether to quit; F1-F3 open the games, the settings and
// the save slots from every screen.
#include "AppDriver.h"

#include "app/screens/GameListScreen.h"
#include "app/screens/SaveSlotsScreen.h"
#include "app/screens/SettingsScreen.h"
#include "app/ui/Slider.h"
#include "emulator/NES.h"
#include "engine/KeyEvent.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <gtest/gtest.h>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;
using K = engine::Key;

namespace {

constexpr const char* PAD_GUID = "030000005e0400008e02000014010000";

std::string Top(AppDriver& aApp) {
    engine::Scene* scene = aApp.driver.App().Scenes().GetActiveScene();
    return scene != nullptr ? scene->Name() : "";
}

std::string SelectedName(FocusRing& aFocus) {
    engine::Object* o = aFocus.SelectedObject();
    if (o == nullptr) return "";
    // a card's button is the card's child "Button": name the card
    return o->Name() == "Button" && o->Parent() != nullptr ? o->Parent()->Name() : o->Name();
}

void Keys(AppDriver& aApp, std::initializer_list<K> aKeys, int aDevice = engine::KeyEvent::kKeyboard) {
    for (K key : aKeys) {
        aApp.driver.Press(key, aDevice);
        aApp.driver.Step(2);
    }
}

TEST(MenuKeysTest, TheGameListMovesAVisibleSelectionAndOpensTheChosenGame) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    auto* list = app.Find("ListGame")->GetComponent<GameListScreen>();
    FocusRing& focus = list->Focus();
    EXPECT_FALSE(focus.Shown()) << "no ring until a key is used";
    Keys(app, {K::Right});
    EXPECT_TRUE(focus.Shown()) << "the first arrow shows the selection where it is";
    EXPECT_TRUE(app.Find("FocusRing")->IsActiveInHierarchy());
    EXPECT_EQ(SelectedName(focus), "Game_rally");
    const struct {
        K key;
        const char* selected;
    } path[] = {// two columns in the portrait window; the header's buttons QUIT, LOAD, SETTINGS, ADD GAMES
                {K::Right, "Game_stacker"},   {K::Down, "Game_caverun"},   {K::Left, "Game_skyfire"},
                {K::Up, "Game_rally"},        {K::Up, "LoadSaveButton"},   {K::Left, "QuitButton"},
                {K::Right, "LoadSaveButton"}, {K::Right, "SettingButton"}, {K::Right, "AddGamesButton"},
                {K::Down, "Game_stacker"},    {K::Down, "Game_caverun"}};
    for (const auto& step : path) {
        Keys(app, {step.key});
        EXPECT_EQ(SelectedName(focus), step.selected);
    }
    Keys(app, {K::Enter});
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
    EXPECT_EQ(*app.Play()->Machine()->_romId, "caverun");
}

TEST(MenuKeysTest, EscapeOnTheFirstScreenAsksWhetherToQuit) {
    AppDriver app;
    auto* list = app.Find("ListGame")->GetComponent<GameListScreen>();
    ASSERT_NE(app.Find("QuitButton"), nullptr) << "a quit entry";
    EXPECT_TRUE(app.Find("QuitButton")->IsActiveInHierarchy());
    Keys(app, {K::Escape});
    EXPECT_TRUE(list->AsksToQuit());
    Keys(app, {K::Enter}); // STAY is chosen first
    EXPECT_FALSE(list->AsksToQuit());
    EXPECT_FALSE(app.driver.App().IsQuitting());
    ASSERT_TRUE(app.Tap("QuitButton"));
    EXPECT_TRUE(list->AsksToQuit());
    Keys(app, {K::Escape});
    EXPECT_FALSE(list->AsksToQuit()) << "Escape stays";
    // With a controller: B asks, the d-pad moves to QUIT, A quits.
    const int pad = app.driver.ConnectController(PAD_GUID);
    Keys(app, {K::PadB}, pad);
    EXPECT_TRUE(list->AsksToQuit());
    Keys(app, {K::PadRight, K::PadA}, pad);
    EXPECT_TRUE(app.driver.App().IsQuitting());
}

TEST(MenuKeysTest, SettingsAndSlotsByKeysAndTheFunctionKeysEverywhere) {
    NEED_BUILT_GAME(game);
    AppDriver app;
    Keys(app, {K::F2});
    ASSERT_EQ(Top(app), "Setting") << "F2 from the list";
    auto* settings = app.Find("Setting")->GetComponent<SettingsScreen>();
    ASSERT_NE(settings, nullptr);
    Keys(app, {K::Down});
    EXPECT_EQ(SelectedName(settings->Focus()), "Toggle");
    Keys(app, {K::Enter});
    EXPECT_TRUE(app.app->Manager().SettingSound()) << "Enter switched sound on";
    Keys(app, {K::Down, K::Left});
    EXPECT_EQ(SelectedName(settings->Focus()), "VolumeSlider");
    EXPECT_EQ(app.app->Manager().SettingVolume(), 95) << "Left turns the volume down a step";
    Keys(app, {K::Down});
    EXPECT_EQ(SelectedName(settings->Focus()), "Toggle") << "the drag pad switch";
    Keys(app, {K::F3});
    ASSERT_EQ(Top(app), "SaveLoadScene") << "F3 from the settings";
    EXPECT_EQ(app.app->Manager().PageCount(), 3u);
    Keys(app, {K::F1});
    EXPECT_EQ(Top(app), "SaveLoadScene") << "the list is open further down: F1 does nothing";
    Keys(app, {K::F2});
    ASSERT_EQ(Top(app), "Setting") << "F2 goes back to the settings right below";
    Keys(app, {K::Escape});
    ASSERT_EQ(Top(app), "ListGameScene") << "Escape goes back";
    Keys(app, {K::F1});
    EXPECT_EQ(app.app->Manager().PageCount(), 1u) << "F1 on the list: nothing";
    Keys(app, {K::F3, K::F1});
    ASSERT_EQ(Top(app), "ListGameScene") << "F1 from the slots goes back to the list";
    EXPECT_EQ(app.app->Manager().PageCount(), 1u);

    // From the play screen: the slots save; the selection moves over the cards and the dialog.
    ASSERT_TRUE(app.Tap("Game_" + game));
    ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
    Keys(app, {K::F3});
    ASSERT_EQ(Top(app), "SaveLoadScene");
    auto* slots = app.Find("SaveGame")->GetComponent<SaveSlotsScreen>();
    Keys(app, {K::Right, K::Right});
    EXPECT_EQ(SelectedName(slots->Focus()), "Slot1");
    Keys(app, {K::Enter}); // a free slot: saved at once, back to the game
    ASSERT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning() && !app.Play()->TaskBusy(); }));
    EXPECT_EQ(app.Play()->MessageText(), "Game saved.");
    Keys(app, {K::F3});
    slots = app.Find("SaveGame")->GetComponent<SaveSlotsScreen>();
    Keys(app, {K::Right, K::Right, K::Enter});
    ASSERT_TRUE(app.Find("AskDialog")->IsActiveInHierarchy()) << "a used slot asks";
    EXPECT_TRUE(slots->DialogFocus().Shown());
    EXPECT_EQ(SelectedName(slots->DialogFocus()), "SaveButton");
    Keys(app, {K::Down, K::Down});
    EXPECT_EQ(SelectedName(slots->DialogFocus()), "CancelButton");
    Keys(app, {K::Enter});
    EXPECT_FALSE(app.Find("AskDialog")->IsActiveInHierarchy()) << "CANCEL";
    Keys(app, {K::Enter});
    ASSERT_TRUE(app.Find("AskDialog")->IsActiveInHierarchy());
    Keys(app, {K::Escape});
    EXPECT_FALSE(app.Find("AskDialog")->IsActiveInHierarchy()) << "Escape leaves the dialog";
    Keys(app, {K::Escape});
    EXPECT_TRUE(app.RunUntil([&] { return app.Play()->IsRunning(); })) << "and then the slots";
}

} // namespace
