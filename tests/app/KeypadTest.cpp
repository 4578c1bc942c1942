// The keypads on the headless engine: pointer paths over the real button objects, with a
// handler that records what the play screen would receive.
#include "app/input/ButtonKeypad.h"
#include "app/input/DragPadControl.h"
#include "app/input/DragPadKeypad.h"
#include "app/input/KeypadLayout.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace octopad;
using namespace octopad::app;
using B = GameButton;

namespace {

struct Recorder : KeypadListener {
    std::mutex lock;
    std::vector<std::string> events;
    void Add(const char* aWhat, GameButton aButton) {
        std::lock_guard<std::mutex> g(lock);
        events.push_back(std::string(aWhat) + std::to_string(int(aButton)));
    }
    void OnPressed(GameButton b) override { Add("+", b); }
    void OnRepeated(GameButton b) override { Add("r", b); }
    void OnReleased(GameButton b) override { Add("-", b); }
    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        for (auto& e : events) {
            if (e[0] != 'r') out.push_back(e); // repeats come from the timer thread, at its pace
        }
        events.clear();
        return out;
    }
};

std::string P(B b) {
    return "+" + std::to_string(int(b));
}
std::string R(B b) {
    return "-" + std::to_string(int(b));
}

// A scene with one keypad laid out like the portrait play screen's.
struct KeypadScene {
    engine::TestDriver driver;
    Recorder recorder;
    ButtonKeypad* keypad = nullptr;
    explicit KeypadScene(bool aDragPad) {
        driver.Show("Keys", [&](engine::Scene& s) {
            engine::Object& root = s.CreateObject(aDragPad ? "KeyDragCanvas" : "KeyCanvas");
            root.SetRect(0, 0, 540, 960);
            keypad = aDragPad ? static_cast<ButtonKeypad*>(&DragPadKeypad::Build(root))
                              : &ButtonKeypad::Build(root);
        });
        keypad->SetHandler(&recorder);
        using G = KeypadLayout::Group;
        keypad->PlaceGroup(G::Direction, 20, 500, 240, 240);
        keypad->PlaceGroup(G::Action, 280, 500, 240, 240);
        keypad->PlaceGroup(G::StartSelect, 150, 800, 240, 60);
        keypad->PlaceGroup(G::Function, 150, 420, 240, 60);
        driver.Step();
    }
    engine::Vec2 PadPoint(float aDx, float aDy) { // design units from the pad's centre, y down
        return {20 + 120 + aDx, 500 + 120 + aDy};
    }
};

} // namespace

TEST(KeypadTest, DragPadPathsHoldTheirDirections) {
    struct Path {
        const char* what;
        std::vector<std::pair<char, std::pair<float, float>>> steps; // d(own) m(ove) u(p), pad units
        std::vector<std::string> events;
    };
    const Path paths[] = {
        {"up, then slide to up-right, release",
         {{'d', {0, -90}}, {'m', {80, -80}}, {'u', {80, -80}}},
         {P(B::Up), R(B::Up), P(B::Up), P(B::Right), R(B::Up), R(B::Right)}},
        {"diagonal down-left",
         {{'d', {-70, 70}}, {'u', {-70, 70}}},
         {P(B::Down), P(B::Left), R(B::Down), R(B::Left)}},
        {"dead zone: nothing", {{'d', {5, 5}}, {'m', {-10, 10}}, {'u', {0, 0}}}, {}},
        {"into the dead zone releases",
         {{'d', {100, 0}}, {'m', {3, 0}}, {'u', {3, 0}}},
         {P(B::Right), R(B::Right)}},
        {"release far outside the pad",
         {{'d', {0, 100}}, {'m', {0, 600}}, {'u', {400, 900}}},
         {P(B::Down), R(B::Down)}},
    };
    for (const Path& path : paths) {
        KeypadScene scene(true);
        for (auto [kind, at] : path.steps) {
            const engine::Vec2 p = scene.PadPoint(at.first, at.second);
            if (kind == 'd') scene.driver.Down(p);
            if (kind == 'm') scene.driver.Move(p);
            if (kind == 'u') scene.driver.Up(p);
        }
        EXPECT_EQ(scene.recorder.Take(), path.events) << path.what;
        EXPECT_TRUE(scene.keypad->Presses().Pressed().empty()) << path.what;
        EXPECT_FALSE(scene.keypad->Presses().TimerRunning()) << path.what;
    }
}

// The arrow keypad (cells of 80 units around the centre of the 240-unit group): a finger that
// slides from one arrow onto another moves its press there; off the arrows it keeps the last.
TEST(KeypadTest, ArrowKeypadPathsMoveToTheArrowUnderTheFinger) {
    struct Path {
        const char* what;
        std::vector<std::pair<char, std::pair<float, float>>> steps; // d(own) m(ove) u(p), pad units
        std::vector<std::string> events;
    };
    const Path paths[] = {
        {"up, slide onto right, release there",
         {{'d', {0, -80}}, {'m', {80, 0}}, {'u', {80, 0}}},
         {P(B::Up), R(B::Up), P(B::Right), R(B::Right)}},
        {"left, over the centre onto right",
         {{'d', {-80, 0}}, {'m', {0, 0}}, {'m', {80, 0}}, {'u', {80, 0}}},
         {P(B::Left), R(B::Left), P(B::Right), R(B::Right)}},
        {"down, wobbling inside it",
         {{'d', {0, 80}}, {'m', {10, 90}}, {'u', {10, 90}}},
         {P(B::Down), R(B::Down)}},
        {"up, out of the keypad: up is held until the release",
         {{'d', {0, -80}}, {'m', {0, -400}}, {'u', {0, -400}}},
         {P(B::Up), R(B::Up)}},
        {"right, onto down, back onto right",
         {{'d', {80, 0}}, {'m', {0, 80}}, {'m', {80, 0}}, {'u', {80, 0}}},
         {P(B::Right), R(B::Right), P(B::Down), R(B::Down), P(B::Right), R(B::Right)}},
    };
    for (const Path& path : paths) {
        KeypadScene scene(false);
        for (auto [kind, at] : path.steps) {
            const engine::Vec2 p = scene.PadPoint(at.first, at.second);
            if (kind == 'd') scene.driver.Down(p);
            if (kind == 'm') scene.driver.Move(p);
            if (kind == 'u') scene.driver.Up(p);
        }
        EXPECT_EQ(scene.recorder.Take(), path.events) << path.what;
        EXPECT_TRUE(scene.keypad->Presses().Pressed().empty()) << path.what;
    }
}

TEST(KeypadTest, AThumbOnThePadAndAnotherOnAWorkTogether) {
    KeypadScene scene(true);
    scene.driver.Down(scene.PadPoint(100, 0), 0); // finger 0: right
    scene.driver.DownOn("ButtonA", 1);            // finger 1: A
    scene.driver.Move(scene.PadPoint(0, -100), 0);
    scene.driver.UpOn("ButtonA", 1);
    scene.driver.Up(scene.PadPoint(0, -100), 0);
    EXPECT_EQ(scene.recorder.Take(), (std::vector<std::string>{P(B::Right), P(B::ActionA), R(B::Right),
                                                               P(B::Up), R(B::ActionA), R(B::Up)}));
    EXPECT_TRUE(scene.keypad->Presses().Pressed().empty());
}

TEST(KeypadTest, ButtonsHoldUntilTheirOwnPointerLifts) {
    KeypadScene scene(false);
    // Sliding from B onto A keeps B held (the press stays with the button it started on).
    scene.driver.DownOn("ButtonB");
    scene.driver.Move(scene.driver.CenterOf("ButtonA"));
    EXPECT_TRUE(scene.keypad->Presses().IsHeld(B::ActionB));
    EXPECT_FALSE(scene.keypad->Presses().IsHeld(B::ActionA));
    scene.driver.UpOn("ButtonA");
    // Two fingers on one button: released when the last lifts.
    scene.driver.DownOn("ButtonUp", 0);
    scene.driver.DownOn("ButtonUp", 1);
    scene.driver.UpOn("ButtonUp", 0);
    EXPECT_TRUE(scene.keypad->Presses().IsHeld(B::Up));
    scene.driver.UpOn("ButtonUp", 1);
    EXPECT_EQ(scene.recorder.Take(),
              (std::vector<std::string>{P(B::ActionB), R(B::ActionB), P(B::Up), P(B::Up), R(B::Up)}));
    // Two buttons: releasing one keeps the timer, releasing the other disposes of it.
    scene.driver.DownOn("ButtonLeft", 0);
    scene.driver.DownOn("ButtonStart", 1);
    scene.driver.UpOn("ButtonLeft", 0);
    EXPECT_TRUE(scene.keypad->Presses().TimerRunning());
    scene.driver.UpOn("ButtonStart", 1);
    EXPECT_FALSE(scene.keypad->Presses().TimerRunning());
}

TEST(KeypadTest, ReleaseAllLetsGoOfEverythingAndRecentresThePad) {
    KeypadScene scene(true);
    scene.driver.Down(scene.PadPoint(70, 70), 0);
    scene.driver.DownOn("ButtonAA", 1);
    scene.recorder.Take();
    scene.keypad->ReleaseAll();
    auto events = scene.recorder.Take();
    std::sort(events.begin(), events.end());
    std::vector<std::string> expected{R(B::Down), R(B::Right), R(B::ActionAA)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(scene.keypad->Presses().Pressed().empty());
    EXPECT_FALSE(scene.keypad->Presses().TimerRunning());
    auto* pad = static_cast<DragPadKeypad*>(scene.keypad)->DragPadScript();
    EXPECT_EQ(pad->Current(), DragDirect::None);
    // The fingers lifting afterwards change nothing.
    scene.driver.Up(scene.PadPoint(70, 70), 0);
    scene.driver.UpOn("ButtonAA", 1);
    EXPECT_TRUE(scene.recorder.Take().empty());
}

// The repeat round: one OnRepeated per held button, none for a button released in between,
// none without a handler.
TEST(KeypadTest, RepeatsOnlyForButtonsStillHeld) {
    KeypadPresses presses;
    presses.SetRepeatTime(60000); // the rounds below are run by hand
    Recorder recorder;
    presses.OnKeyPressed(B::ActionAA); // no handler yet: the set and timer still change
    EXPECT_TRUE(presses.TimerRunning());
    presses.OnTimedEvent();
    presses.SetHandler(&recorder);
    presses.OnKeyPressed(B::Up);
    presses.OnKeyPressed(B::Up); // again: OnPressed again, one entry
    EXPECT_EQ(presses.Pressed().size(), 2u);
    recorder.events.clear();
    presses.OnTimedEvent();
    presses.OnKeyReleased(B::ActionAA);
    presses.OnTimedEvent();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"r1", "r7", "-7", "r1"}));
    presses.OnKeyReleased(B::Up);
    EXPECT_FALSE(presses.TimerRunning());
}
