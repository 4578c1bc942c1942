// A scrolling list of buttons: drags and the wheel scroll within the content, taps still
// click the item under the finger, and items scrolled out of the view cannot be touched.
#include <gtest/gtest.h>

#include <string>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/ScrollRect.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

TEST(ScrollRectTest, DragAndWheelScrollWithinTheContentAndTapsStillClick) {
    TestDriver::Options o;
    o.width = 200;
    o.height = 400;
    TestDriver t(o);
    int clicked = -1;
    t.Show("S", [&](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& view = canvas.AddChild("View");
        view.SetRect(0, 100, 200, 200); // shows y 100..300 of the screen
        view.AddComponent<Image>(Color::FromRGB(0x101010));
        Object& content = view.AddChild("Content");
        content.size = {200, 600}; // ten rows of 60
        for (int i = 0; i < 10; ++i) {
            Object& item = content.AddChild("Item" + std::to_string(i));
            item.SetRect(0, 60.0f * i, 200, 60);
            item.AddComponent<Image>();
            item.AddComponent<Button>().onClick.AddListener([&clicked, i] { clicked = i; });
        }
        view.AddComponent<ScrollRect>().content = &content;
    });
    ScrollRect& scroll = *t.Get("View").GetComponent<ScrollRect>();
    EXPECT_EQ(scroll.MaxOffset(), (Vec2{0, 400}));
    t.ClickAt({100, 130});
    EXPECT_EQ(clicked, 0);
    t.ClickAt({100, 330}); // below the view: item 3 is there but clipped away
    EXPECT_EQ(clicked, 0);

    // Drag up by 100 pixels: the content follows, and the drag is not a click.
    clicked = -1;
    t.Down({100, 250});
    t.Move({100, 200});
    t.Move({100, 150});
    t.Up({100, 150});
    EXPECT_EQ(clicked, -1);
    EXPECT_EQ(scroll.Offset(), (Vec2{0, 100}));
    t.ClickAt({100, 130}); // content y 130: item 2 (120..180)
    EXPECT_EQ(clicked, 2);

    // The wheel scrolls too, and neither can go past the ends.
    t.Wheel({100, 200}, -3.0f); // towards the user: further down the list
    EXPECT_EQ(scroll.Offset(), (Vec2{0, 280}));
    t.Wheel({100, 200}, -10.0f);
    EXPECT_EQ(scroll.Offset(), (Vec2{0, 400}));
    t.ClickAt({100, 290}); // content y 590: the last item
    EXPECT_EQ(clicked, 9);
    t.DownOn("View");
    t.Move({100, 390});
    t.Up({100, 390});
    EXPECT_EQ(scroll.Offset(), (Vec2{0, 210}));
    t.Wheel({100, 200}, 50.0f);
    EXPECT_EQ(scroll.Offset(), (Vec2{0, 0}));
    t.Wheel({100, 50}, -1.0f); // outside the view: nothing scrolls
    EXPECT_EQ(scroll.Offset(), (Vec2{0, 0}));
}
