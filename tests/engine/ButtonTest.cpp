// Buttons and toggles through injected pointer events, with the hit-testing, capture and
// several pointers at once.
#include <gtest/gtest.h>

#include <functional>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"
#include "engine/Toggle.h"

using namespace octopad::engine;

namespace {

// A canvas with buttons "Left" at (20,20) and "Right" at (220,20), 100 x 60 each, counting
// clicks into the given counters.
struct TwoButtons {
    // The listeners write here through pointers, so a test declares its TwoButtons before the
    // TestDriver; locals are destroyed in reverse order, and the counters then outlive the scene.
    int left = 0, right = 0;
    SceneManager::Builder Builder() {
        // Captures this rather than copies of the counters, so clicks show up in the very object
        // the test reads.
        return [this](Scene& s) {
            Object& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            auto make = [&](const char* name, float x, int* counter) {
                Object& b = canvas.AddChild(name);
                b.SetRect(x, 20, 100, 60);
                b.AddComponent<Image>(Color::FromRGB(0x3366CC));
                // The pointer is captured by value because make's parameters are gone by the time
                // a click arrives.
                b.AddComponent<Button>().onClick.AddListener([counter] { ++*counter; });
            };
            make("Left", 20, &left);
            make("Right", 220, &right);
        };
    }
};

} // namespace

TEST(ButtonTest, ClickInsideOnlyAndNotWhenNotInteractableOrInactive) {
    TwoButtons b;
    TestDriver t;
    t.Show("S", b.Builder());
    EXPECT_TRUE(t.Click("Left"));
    EXPECT_EQ(b.left, 1);
    EXPECT_EQ(b.right, 0);

    struct Case {
        const char* what;
        Vec2 down, up;
        int clicks;
    };
    // Left spans x 20 to 120 and y 20 to 80 with the far edges excluded: a release at (119,79) is
    // still inside, a press at x = 120 is not. Both ends of the press must be inside for a click.
    const Case cases[] = {
        {"inside, both edges included", {20, 20}, {119, 79}, 1},
        {"just outside the right edge", {120, 50}, {120, 50}, 0},
        {"just above", {50, 19}, {50, 19}, 0},
        {"pressed inside, released outside", {50, 50}, {300, 300}, 0},
        {"pressed outside, released inside", {300, 300}, {50, 50}, 0},
        {"moved a little within the button", {30, 30}, {110, 70}, 1},
    };
    for (const Case& c : cases) {
        // The counter runs on through the whole test, so each case compares only its own increase.
        const int before = b.left;
        t.Down(c.down);
        t.Up(c.up);
        EXPECT_EQ(b.left - before, c.clicks) << c.what;
    }

    t.Get("Left").GetComponent<Button>()->SetInteractable(false);
    t.Click("Left");
    // Three is the first click by name plus the two cases in the table that click; the disabled
    // button added nothing.
    EXPECT_EQ(b.left, 3);
    t.Get("Left").GetComponent<Button>()->SetInteractable(true);
    t.Get("Left").SetActive(false);
    EXPECT_FALSE(t.Click("Left")) << "an inactive object cannot be clicked by name";
    // (70,50) is the middle of Left, 20 + 100/2 and 20 + 60/2. Clicking by position goes through
    // hit-testing, where the click by name above already gives up on the inactive object.
    t.ClickAt({70, 50});
    EXPECT_EQ(b.left, 3) << "an inactive button catches nothing";
    // Left is made active again so that only the inactive parent can explain the missing click.
    t.Get("Left").SetActive(true);
    t.Get("Canvas").SetActive(false);
    t.ClickAt({70, 50});
    EXPECT_EQ(b.left, 3) << "an inactive parent hides its children from pointers";
}

TEST(ButtonTest, PictureInFrontBlocksAndPassThroughPictureDoesNot) {
    TwoButtons b;
    TestDriver t;
    t.Show("S", b.Builder());
    Object& canvas = t.Get("Canvas");
    Object& cover = canvas.AddChild("Cover");
    // 540 x 100 from the corner covers both buttons, which end at y = 80, and as the last child
    // added the cover is in front of them.
    cover.SetRect(0, 0, 540, 100);
    Image& img = cover.AddComponent<Image>(Color(0, 0, 0, 0.5f));
    t.Step();
    t.Click("Left");
    EXPECT_EQ(b.left, 0) << "a dialog's backdrop keeps touches from the buttons under it";
    // The picture stays visible and in front; only its part in hit-testing is switched off.
    img.raycastTarget = false;
    t.Click("Left");
    EXPECT_EQ(b.left, 1);
    // Text never blocks.
    cover.AddComponent<Label>("HELLO");
    t.Click("Left");
    EXPECT_EQ(b.left, 2);
    // Sibling order decides what is in front.
    img.raycastTarget = true;
    // As first sibling the cover lies behind both buttons, so Left gets the press although the
    // picture catches pointers again.
    cover.SetAsFirstSibling();
    t.Click("Left");
    EXPECT_EQ(b.left, 3);
}

TEST(ButtonTest, TwoFingersOnTwoButtonsReleasedInEitherOrder) {
    for (bool leftFirst : {true, false}) {
        // Built anew for each order, so the counts start from zero both times.
        TwoButtons b;
        TestDriver t;
        t.Show("S", b.Builder());
        Button& left = *t.Get("Left").GetComponent<Button>();
        Button& right = *t.Get("Right").GetComponent<Button>();
        t.DownOn("Left", 0);
        t.DownOn("Right", 1);
        EXPECT_TRUE(left.IsPressed());
        EXPECT_TRUE(right.IsPressed());
        EXPECT_EQ(t.App().PointersDown(), 2);
        // The pointer number has to match the one that pressed the button: 0 holds Left and 1
        // holds Right.
        t.UpOn(leftFirst ? "Left" : "Right", leftFirst ? 0 : 1);
        // Releasing one finger must leave the other button pressed.
        EXPECT_EQ(left.IsPressed(), !leftFirst);
        EXPECT_EQ(right.IsPressed(), leftFirst);
        EXPECT_EQ(b.left + b.right, 1);
        t.UpOn(leftFirst ? "Right" : "Left", leftFirst ? 1 : 0);
        EXPECT_EQ(b.left, 1) << "left first: " << leftFirst;
        EXPECT_EQ(b.right, 1) << "left first: " << leftFirst;
        EXPECT_EQ(t.App().PointersDown(), 0);
    }
}

TEST(ButtonTest, CaptureKeepsTheReleaseAndBackgroundLetsGo) {
    TwoButtons b;
    TestDriver t;
    t.Show("S", b.Builder());
    Button& left = *t.Get("Left").GetComponent<Button>();
    // A finger sliding from Left onto Right stays with Left and clicks neither.
    t.DownOn("Left", 0);
    t.Move(t.CenterOf("Right"), 0);
    EXPECT_TRUE(left.IsPressed());
    t.UpOn("Right", 0);
    EXPECT_FALSE(left.IsPressed());
    EXPECT_EQ(b.left + b.right, 0);
    // Hidden while held: the release still reaches it, so it does not stay pressed.
    t.DownOn("Left", 0);
    t.Get("Left").SetActive(false);
    // The point lies within Left's rectangle, so it is the hiding, not the position, that prevents
    // the click.
    t.Up({70, 50}, 0);
    EXPECT_FALSE(left.IsPressed());
    EXPECT_EQ(b.left, 0);
    t.Get("Left").SetActive(true);
    // Going to the background lets every pointer go without a click.
    t.DownOn("Left", 0);
    t.DownOn("Right", 1);
    t.SendToBackground(true);
    EXPECT_EQ(t.App().PointersDown(), 0);
    EXPECT_FALSE(left.IsPressed());
    t.SendToBackground(false);
    // The press of pointer 0 was dropped on the way to the background, so this late release has
    // nothing to complete.
    t.UpOn("Left", 0);
    EXPECT_EQ(b.left + b.right, 0);
}

TEST(ButtonTest, ToggleFlipsOnClickAndSetsQuietly) {
    TestDriver t;
    std::vector<bool> changes;
    t.Show("S", [&](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& tog = canvas.AddChild("Toggle");
        tog.SetRect(10, 10, 80, 40);
        tog.AddComponent<Image>();
        Object& knob = tog.AddChild("Knob");
        knob.SetRect(0, 0, 40, 40);
        // The knob lies over the left half of the toggle; without raycastTarget it lets presses
        // there through to the toggle's own picture.
        knob.AddComponent<Image>(Color::FromRGB(0xFFFFFF)).raycastTarget = false;
        Toggle& toggle = tog.AddComponent<Toggle>();
        toggle.graphic = &knob;
        toggle.onValueChanged.AddListener([&](bool v) { changes.push_back(v); });
    });
    Toggle& toggle = *t.Get("Toggle").GetComponent<Toggle>();
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(t.Get("Knob").ActiveSelf()) << "the on-graphic shows the state from the start";
    // Updates the state and the knob but skips the listeners, so changes stays empty.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_TRUE(t.Get("Knob").ActiveSelf());
    EXPECT_TRUE(changes.empty());
    t.Click("Toggle");
    EXPECT_FALSE(toggle.IsOn());
    toggle.SetIsOn(false); // no change, no notice
    t.Click("Toggle");
    // Starting from the quiet on, the first click gives false, setting false again adds nothing,
    // and the second click gives true.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    toggle.interactable = false;
    t.Click("Toggle");
    EXPECT_TRUE(toggle.IsOn());
}

TEST(ButtonTest, RightClickAndLongPressGoToTheContextListenersOnly) {
    TwoButtons b;
    TestDriver t;
    t.Show("S", b.Builder());
    int context = 0;
    t.Get("Left").GetComponent<Button>()->onContext.AddListener([&context] { ++context; });
    struct Case {
        const char* what;
        std::function<void()> act;
        int clicks, contexts;
    };
    const Vec2 left = t.CenterOf("Left");
    const auto hold = [&](double aSeconds, Vec2 aTo, int aPointer) {
        t.Down(left, aPointer);
        // The move comes before the waiting, so the distance is already covered when the
        // long-press time runs out.
        t.Move(aTo, aPointer);
        t.StepSeconds(aSeconds);
        t.Up(aTo, aPointer);
    };
    const Case cases[] = {
        {"a right click", [&] { t.RightClick(left); }, 0, 1},
        {"a long press of the mouse", [&] { t.LongPress(left); }, 0, 1},
        {"a long press of a finger", [&] { t.LongPress(left, 0); }, 0, 1},
        {"a press a little shorter than a long one clicks",
         [&] { hold(Application::kLongPressSeconds - 0.2, left, 0); }, 1, 0},
        {"held long but moved past the drag distance: a click",
         [&] {
             // 14 to the right ends at (84,50), still inside Left, so the release counts as a
             // click once the long press is ruled out.
             hold(1.0, left + Vec2{14, 0}, 0);
         },
         1, 0},
        {"held long, moved a little",
         [&] {
             // A distance of 5, since 4 and 3 are the sides of a right triangle, is small enough
             // for the long press to stand.
             hold(1.0, left + Vec2{4, 3}, 0);
         },
         0, 1},
        {"held twice as long: still one", [&] { hold(2 * Application::kLongPressSeconds, left, 0); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case expects absolute counts, so all three counters restart here.
        b.left = b.right = context = 0;
        c.act();
        EXPECT_EQ(b.left, c.clicks);
        EXPECT_EQ(context, c.contexts);
        // However the gesture ended, the pointer must be let go and the button released, or the
        // next case would start with a press still held.
        EXPECT_EQ(t.App().PointersDown(), 0);
        EXPECT_FALSE(t.Get("Left").GetComponent<Button>()->IsPressed());
    }
    // A button without context listeners ignores both: its long press is an ordinary click.
    b.right = 0;
    t.RightClick(t.CenterOf("Right"));
    EXPECT_EQ(b.right, 0);
    // The same gesture gave no click on Left, where a context listener took it.
    t.LongPress(t.CenterOf("Right"));
    EXPECT_EQ(b.right, 1);
}
