// Scene loading alone and additively, deferred unloading, the scene-loaded event, and the
// order of the engine callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

namespace {

// Records its callbacks into a shared journal as "<name>.<callback>".
struct Recorder : Component {
    std::vector<std::string>* journal;
    std::string name;
    Recorder(std::vector<std::string>* aJournal, std::string aName)
        : journal(aJournal), name(std::move(aName)) {}
    void Awake() override { journal->push_back(name + ".Awake"); }
    void Start() override { journal->push_back(name + ".Start"); }
    void FixedUpdate() override { journal->push_back(name + ".FixedUpdate"); }
    void OnDestroy() override { journal->push_back(name + ".OnDestroy"); }
    void OnApplicationPause(bool aPaused) override {
        journal->push_back(name + (aPaused ? ".Pause" : ".Resume"));
    }
};

SceneManager::Builder SceneWith(std::vector<std::string>* aJournal, const std::string& aName) {
    return [aJournal, aName](Scene& s) { s.CreateObject(aName).AddComponent<Recorder>(aJournal, aName); };
}

int Count(const std::vector<std::string>& aJournal, const std::string& aEntry) {
    return static_cast<int>(std::count(aJournal.begin(), aJournal.end(), aEntry));
}

} // namespace

TEST(SceneManagerTest, LoadAloneReplacesAdditiveKeepsAndUnloadWaitsForEndOfFrame) {
    std::vector<std::string> j;
    TestDriver t;
    t.Scenes().Register("A", SceneWith(&j, "a"));
    t.Scenes().Register("B", SceneWith(&j, "b"));
    t.Scenes().Register("C", SceneWith(&j, "c"));
    std::vector<std::string> loaded;
    t.Scenes().sceneLoaded.AddListener([&](Scene& s, LoadSceneMode) {
        loaded.push_back(s.Name());
        j.push_back(s.Name() + " loaded");
    });

    // A load is a request: nothing happens until the frame ends.
    ASSERT_TRUE(t.Scenes().LoadScene("A"));
    EXPECT_TRUE(t.Scenes().IsLoadPending());
    EXPECT_EQ(t.Scenes().SceneCount(), 0);
    t.Step();
    ASSERT_EQ(t.Scenes().SceneCount(), 1);
    EXPECT_EQ(t.Scenes().GetActiveScene()->Name(), "A");
    // Awake runs before the scene-loaded event, Start after it.
    const std::vector<std::string> firstFrame = {"a.Awake", "A loaded", "a.Start"};
    EXPECT_EQ(std::vector<std::string>(j.begin(), j.begin() + 3), firstFrame);

    t.Load("B", LoadSceneMode::Additive);
    EXPECT_EQ(t.Scenes().SceneCount(), 2);
    EXPECT_EQ(t.Scenes().GetActiveScene()->Name(), "A") << "an additive load keeps the active scene";
    EXPECT_NE(t.Find("a"), nullptr);
    EXPECT_NE(t.Find("b"), nullptr);

    // Unloading by name is deferred: the object is still there during the frame that asked.
    ASSERT_TRUE(t.Scenes().UnloadScene("A"));
    EXPECT_NE(t.Scenes().GetSceneByName("A"), nullptr);
    EXPECT_EQ(Count(j, "a.OnDestroy"), 0);
    t.Step();
    EXPECT_EQ(t.Scenes().GetSceneByName("A"), nullptr);
    EXPECT_EQ(Count(j, "a.OnDestroy"), 1);
    EXPECT_EQ(t.Scenes().GetActiveScene()->Name(), "B") << "the remaining scene becomes active";

    // Alone: every other scene is unloaded and the new one is active.
    t.Load("C");
    EXPECT_EQ(t.Scenes().SceneCount(), 1);
    EXPECT_EQ(Count(j, "b.OnDestroy"), 1);
    EXPECT_EQ(t.Scenes().GetActiveScene()->Name(), "C");
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B", "C"}));

    // Unknown names are refused with no request queued.
    EXPECT_FALSE(t.Scenes().LoadScene("Nowhere"));
    EXPECT_FALSE(t.Scenes().UnloadScene("A"));
    EXPECT_FALSE(t.Scenes().IsLoadPending());
}

TEST(SceneManagerTest, FixedTicksFollowTimeAndPauseReachesEveryComponent) {
    std::vector<std::string> j;
    TestDriver::Options o;
    o.fixedDeltaTime = 1.0 / 60.0;
    TestDriver t(o);
    t.Show("A", SceneWith(&j, "a"));
    const int before = Count(j, "a.FixedUpdate");
    t.Step(10);
    EXPECT_EQ(Count(j, "a.FixedUpdate") - before, 10);
    // A long frame runs the ticks it covers, at most a few, and no burst afterwards.
    t.App().RunFrame(3.0 / 60.0);
    EXPECT_EQ(Count(j, "a.FixedUpdate") - before, 13);
    t.App().RunFrame(10.0);
    EXPECT_EQ(Count(j, "a.FixedUpdate") - before, 13 + Application::kMaxFixedStepsPerFrame);
    t.Step();
    EXPECT_EQ(Count(j, "a.FixedUpdate") - before, 14 + Application::kMaxFixedStepsPerFrame);

    t.SendToBackground(true);
    t.SendToBackground(true); // a second notice of the same state is not repeated
    t.SendToBackground(false);
    EXPECT_EQ(Count(j, "a.Pause"), 1);
    EXPECT_EQ(Count(j, "a.Resume"), 1);
}

TEST(SceneManagerTest, DestroyedObjectsGoAtTheEndOfTheFrameWithTheirChildren) {
    std::vector<std::string> j;
    TestDriver t;
    t.Show("A", [&](Scene& s) {
        Object& parent = s.CreateObject("parent");
        parent.AddComponent<Recorder>(&j, "parent");
        parent.AddChild("child").AddComponent<Recorder>(&j, "child");
    });
    Object& parent = t.Get("parent");
    Object& child = t.Get("child");
    parent.Destroy();
    // Gone for lookups and drawing at once; freed (and told) at the end of the frame.
    EXPECT_EQ(t.Find("child"), nullptr);
    EXPECT_FALSE(child.IsActiveInHierarchy());
    EXPECT_EQ(Count(j, "child.OnDestroy"), 0);
    t.Step();
    EXPECT_EQ(t.Find("parent"), nullptr);
    EXPECT_EQ(t.Find("child"), nullptr);
    EXPECT_EQ(Count(j, "child.OnDestroy"), 1);
    EXPECT_EQ(Count(j, "parent.OnDestroy"), 1);
}

TEST(SceneManagerTest, OnDestroyMayAddObjectsAndComponentsWhileItsSceneGoes) {
    // A script that leaves something behind when it goes (a log line object, a last sound):
    // adding to the dying object or its parent must not disturb the walk that destroys them.
    std::vector<std::string> j;
    struct Spawner : Component {
        int* destroyed;
        std::vector<std::string>* journal;
        Spawner(int* aDestroyed, std::vector<std::string>* aJournal)
            : destroyed(aDestroyed), journal(aJournal) {}
        void OnDestroy() override {
            ++*destroyed;
            Object& self = GetObject();
            for (int i = 0; i < 8; ++i)
                self.AddChild("late").AddComponent<Spawner>(destroyed, journal);
            self.AddComponent<Recorder>(journal, "late");
            if (Object* parent = self.Parent()) parent->AddChild("sibling");
        }
    };
    int destroyed = 0;
    TestDriver t;
    t.Show("A", [&](Scene& s) {
        Object& root = s.CreateObject("root");
        root.AddComponent<Spawner>(&destroyed, &j);
        for (int i = 0; i < 3; ++i)
            root.AddChild("child").AddComponent<Spawner>(&destroyed, &j);
    });
    t.Get("child").Destroy();
    t.Step();
    EXPECT_EQ(destroyed, 1);
    t.Scenes().UnloadScene("A");
    t.Step();
    EXPECT_EQ(t.Scenes().SceneCount(), 0);
    EXPECT_EQ(destroyed, 4) << "each of the components awake when its scene went is told once";
    EXPECT_EQ(Count(j, "late.Awake"), 0) << "what a dying object gains is never woken";
}
