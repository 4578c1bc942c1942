/*
 * Drives the Navigator without a real scene system and checks the page stack by the text entries
 * it leaves behind. RecordingHost writes the scene requests into a log, and FakeScreen writes its
 * show, hide and back calls into that same log, so a test can compare the order across both. A
 * test asks for a step with GoTo, then calls Nav::Loaded to play the scene's arrival, without
 * which the navigator takes no further step. Clearing the log before the part under test keeps
 * setup entries out of the comparison.
 */
#include "app/navigation/Navigator.h"
#include "app/navigation/GameListPage.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/navigation/SceneHost.h"
#include "app/navigation/SettingsPage.h"
#include "app/screens/ScreenBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace octopad::app;

namespace {

struct RecordingHost : SceneHost {
    std::vector<std::string> log;
    void LoadScene(const std::string& aName, bool aAlone) override {
        log.push_back(std::string(aAlone ? "alone " : "add ") + aName);
    }
    void UnloadScene(const std::string& aName) override { log.push_back("unload " + aName); }
    void SetActiveScene(const std::string& aName) override { log.push_back("active " + aName); }
};

struct FakeScreen : ScreenBase {
    std::vector<std::string>* log;
    std::string name;
    FakeScreen(Navigator& aNavigator, std::vector<std::string>* aLog, std::string aName)
        : ScreenBase(aNavigator), log(aLog), name(std::move(aName)) {}
    void InitInterface() override {}
    void HideOrShow(bool aShow) override { log->push_back(name + (aShow ? " shown" : " hidden")); }
    // Writes one entry per call. Without parameters it is just "GameScene back"; with SaveGame set
    // to slot3.save it becomes "GameScene back save=slot3.save". A key other than SaveGame is
    // written as load.
    void ProcessBack(const BackParams& aParam) override {
        std::string what = name + " back";
        if (aParam) {
            for (auto& [key, value] : *aParam)
                what += (key == PageParam::SaveGame ? " save=" : " load=") + value;
        }
        log->push_back(what);
    }
};

// Plays the scene system's part: the scene loads, its screen starts and attaches to the page.
struct Nav {
    RecordingHost host;
    uint64_t frame = 1;
    // Declared after host and frame because it refers to both. The lambda keeps this object's
    // address, so a Nav must not be copied or moved.
    Navigator gm{host, [this] { return frame; }};
    // Owns the screens, while the pages get bare pointers; unique_ptr keeps those valid when the
    // vector grows.
    std::vector<std::unique_ptr<FakeScreen>> screens;
    // The screen is attached before the load is reported, so the navigator can already reach it
    // then. With false the page stays without one. The frame moves on so that the next step does
    // not fall into the frame of this load.
    void Loaded(bool aScreenStarts = true) {
        Page* page = gm.CurrentOption();
        if (aScreenStarts) {
            screens.push_back(std::make_unique<FakeScreen>(gm, &host.log, page->Name()));
            page->SetScene(screens.back().get());
        }
        gm.OnSceneLoaded(page->Name());
        ++frame;
    }
};

} // namespace

TEST(NavigatorTest, StackedScreensHideTheOneBelowAndBackHandsOverParameters) {
    Nav nav;
    ASSERT_TRUE(nav.gm.GoTo(std::make_unique<GameListPage>(), true));
    nav.Loaded();
    EXPECT_FALSE(nav.gm.CanBack());
    ASSERT_TRUE(nav.gm.GoTo(std::make_unique<PlayPage>("paddle-duel"), true));
    nav.Loaded();
    ASSERT_TRUE(nav.gm.GoTo(std::make_unique<SaveSlotsPage>(true), false));
    nav.Loaded();
    EXPECT_TRUE(nav.gm.CanBack());
    EXPECT_TRUE(nav.gm.IsBackPageIsMainGame());
    nav.host.log.clear();
    BackParams params = std::map<PageParam, std::string>{{PageParam::SaveGame, "slot3.save"}};
    ASSERT_TRUE(nav.gm.GoBack(params));
    // The order counts: the page below is active and shown before it is handed the parameters.
    EXPECT_EQ(nav.host.log, (std::vector<std::string>{"unload SaveLoadScene", "active GameScene",
                                                      "GameScene shown", "GameScene back save=slot3.save"}));
    EXPECT_EQ(nav.gm.PageCount(), 1u);
}

TEST(NavigatorTest, LoadAloneClearsTheStackAndStackedLoadHidesThePageBelow) {
    Nav nav;
    nav.gm.GoTo(std::make_unique<GameListPage>(), true);
    nav.Loaded();
    nav.gm.GoTo(std::make_unique<SettingsPage>(), false);
    // Cleared between GoTo and Loaded, so the log holds only what the arrival causes, which
    // includes hiding the page below.
    nav.host.log.clear();
    nav.Loaded();
    EXPECT_EQ(nav.host.log, (std::vector<std::string>{"active Setting", "ListGameScene hidden"}));
    EXPECT_FALSE(nav.gm.IsBackPageIsMainGame());
    nav.gm.GoTo(std::make_unique<PlayPage>("x"), true);
    EXPECT_EQ(nav.gm.PageCount(), 1u);
    EXPECT_EQ(nav.host.log.back(), "alone GameScene");
}

TEST(NavigatorTest, BackFromTheOnlyPageReloadsTheGameList) {
    Nav nav;
    nav.gm.GoTo(std::make_unique<GameListPage>(), true);
    nav.Loaded();
    nav.host.log.clear();
    EXPECT_TRUE(nav.gm.GoBack());
    EXPECT_EQ(nav.host.log, (std::vector<std::string>{"alone ListGameScene"}));
    EXPECT_EQ(nav.gm.PageCount(), 1u);
}

// One step at a time: a second tap while the first step is under way is ignored.
TEST(NavigatorTest, DoubleTapsTakeOneStep) {
    Nav nav;
    nav.gm.GoTo(std::make_unique<GameListPage>(), true);
    EXPECT_FALSE(nav.gm.GoTo(std::make_unique<GameListPage>(), true)); // load still pending
    EXPECT_FALSE(nav.gm.GoBack());
    nav.Loaded();
    nav.gm.GoTo(std::make_unique<PlayPage>("x"), true);
    nav.Loaded();
    nav.gm.GoTo(std::make_unique<SaveSlotsPage>(true), false);
    EXPECT_FALSE(nav.gm.GoTo(std::make_unique<SaveSlotsPage>(true), false));
    nav.Loaded();
    nav.host.log.clear();
    BackParams save = std::map<PageParam, std::string>{{PageParam::SaveGame, "slot1.save"}};
    EXPECT_TRUE(nav.gm.GoBack(save));
    EXPECT_FALSE(nav.gm.GoBack(save)); // same frame
    EXPECT_EQ(std::count(nav.host.log.begin(), nav.host.log.end(), "GameScene back save=slot1.save"), 1);
    EXPECT_EQ(nav.gm.PageCount(), 1u);
    // Going back to a stacked page loads nothing, so no Loaded call follows; a new frame alone
    // ends the busy state.
    ++nav.frame;
    EXPECT_FALSE(nav.gm.Busy());
}

TEST(NavigatorTest, PagesWhoseScreenFailedToStartAreSkipped) {
    Nav nav;
    nav.gm.GoTo(std::make_unique<PlayPage>("broken"), true);
    nav.Loaded(false); // the play screen did not start
    nav.gm.GoTo(std::make_unique<SettingsPage>(), false);
    nav.Loaded();
    nav.host.log.clear();
    EXPECT_TRUE(nav.gm.GoBack());
    // Neither "GameScene shown" nor "GameScene back" appears, since that page has no screen to
    // call.
    EXPECT_EQ(nav.host.log, (std::vector<std::string>{"unload Setting", "active GameScene"}));
}

TEST(NavigatorTest, SoundPreferenceMissingMeansOffAndChangesAreStored) {
    RecordingHost host;
    Navigator gm(host, [] { return uint64_t(1); });
    std::vector<bool> stored;
    gm.Preload([] { return false; },
               [&](bool v) {
                   stored.push_back(v);
                   return true;
               });
    EXPECT_FALSE(gm.SettingSound());
    gm.SetSettingSound(true);
    EXPECT_TRUE(gm.SettingSound());
    // One entry: Preload reads the preference but stores nothing.
    EXPECT_EQ(stored, std::vector<bool>{true});
    EXPECT_EQ(Page::SceneId2SceneName(SceneId(7)), "ListGameScene");
    const std::string setting = "Setting";
    EXPECT_EQ(Page::SceneName2SceneId(&setting), SceneId::SETTING_SCENE);
    EXPECT_EQ(Page::SceneName2SceneId(nullptr), SceneId::GAMELIST_SCENE);
}
