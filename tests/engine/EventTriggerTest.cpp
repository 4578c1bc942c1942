// Pointer down, drag and up entries with positions, under canvas scaling, and drags that
// a parent takes while a child button holds the press.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

namespace {
struct Seen {
    char kind;
    Vec2 screen;
    Vec2 canvas; // the screen position divided by the canvas scale factor
};
} // namespace

TEST(EventTriggerTest, DownDragUpCarryScreenPositionsUnderCanvasScaling) {
    std::vector<Seen> seen;
    TestDriver::Options o;
    o.width = 1080;
    o.height = 1920;
    TestDriver t(o);
    Canvas* canvas = nullptr;
    t.Show("S", [&](Scene& s) {
        Object& root = s.CreateObject("Canvas");
        canvas = &root.AddComponent<Canvas>();
        canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {540, 960}; // factor 2
        Object& pad = root.AddChild("Pad");
        pad.SetRect(100, 600, 200, 200);
        pad.AddComponent<Image>();
        EventTrigger& trig = pad.AddComponent<EventTrigger>();
        auto rec = [&](char k) {
            return [&, k](const PointerEvent& e) {
                seen.push_back({k, e.position, e.position / canvas->ScaleFactor()});
            };
        };
        trig.AddEntry(EventTriggerType::PointerUp, rec('u'));
        trig.AddEntry(EventTriggerType::PointerDown, rec('d'));
        trig.AddEntry(EventTriggerType::Drag, rec('g'));
    });
    ASSERT_FLOAT_EQ(canvas->ScaleFactor(), 2.0f);
    const Rect r = t.Get("Pad").ScreenRect();
    EXPECT_EQ(r, (Rect{200, 1200, 400, 400}));

    t.Down({400, 1400}); // the pad's centre, canvas (200, 700)
    t.Move({500, 1400}); // drag right
    t.Move({900, 1000}); // and far outside: still captured by the pad
    t.Up({900, 1000});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, 'd');
    EXPECT_EQ(seen[0].canvas, (Vec2{200, 700}));
    EXPECT_EQ(seen[1].kind, 'g');
    EXPECT_EQ(seen[1].canvas, (Vec2{250, 700}));
    EXPECT_EQ(seen[2].kind, 'g');
    EXPECT_EQ(seen[2].screen, (Vec2{900, 1000}));
    EXPECT_EQ(seen[3].kind, 'u');
    EXPECT_EQ(seen[3].canvas, (Vec2{450, 500}));

    // A press outside the pad reaches none of its entries; the pad's parent space converts back.
    seen.clear();
    t.ClickAt({50, 50});
    EXPECT_TRUE(seen.empty());
    const Vec2 local = t.Get("Pad").ScreenToLocal({400, 1400});
    EXPECT_EQ(local, (Vec2{100, 100})) << "pivot top-left: the centre is half the size";
}

TEST(EventTriggerTest, DragOnParentWhileChildButtonHoldsThePress) {
    // A scrolling list: the list drags, its item button keeps the press, and a real drag
    // cancels the item's click.
    int clicks = 0;
    std::vector<float> drags;
    TestDriver t;
    t.Show("S", [&](Scene& s) {
        Object& root = s.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        Object& list = root.AddChild("List");
        list.SetRect(0, 0, 540, 960);
        list.AddComponent<EventTrigger>().AddEntry(
            EventTriggerType::Drag, [&](const PointerEvent& e) { drags.push_back(e.delta.y); });
        Object& item = list.AddChild("Item");
        item.SetRect(100, 100, 200, 200);
        item.AddComponent<Image>();
        item.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    });
    t.Down({200, 200});
    t.Move({200, 205}); // a wobble: still a click
    t.Up({200, 205});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drags, (std::vector<float>{5}));
    t.Down({200, 200});
    t.Move({200, 260});
    t.Up({200, 260});
    EXPECT_EQ(clicks, 1) << "a drag of the list is not a click on the item";
    EXPECT_EQ(drags.back(), 60);
}
