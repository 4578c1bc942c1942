// Hierarchy: child order, sibling index, lookups, re-parenting, transforms, layout.
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"
#include "engine/Texture.h"

using namespace octopad::engine;

namespace {
// Joins the names in index order with no separator, so one-letter names give a string with one
// character per child, while longer names simply run together.
std::string Order(const Object& aParent) {
    std::string s;
    for (int i = 0; i < aParent.ChildCount(); ++i)
        s += aParent.Child(i).Name();
    return s;
}
} // namespace

TEST(ObjectTest, ChildOrderAndSiblingIndex) {
    TestDriver t;
    t.Show("S", [](Scene& s) {
        Object& p = s.CreateObject("P");
        for (const char* n : {"a", "b", "c", "d"})
            p.AddChild(n);
    });
    Object& p = t.Get("P");
    EXPECT_EQ(Order(p), "abcd");
    struct Case {
        const char* child;
        int index;
        const char* order;
    };
    // The cases share one parent, so each starts from the order the previous one left and they
    // cannot be reordered. The index counts positions after the child is taken out: removing a
    // from abcd leaves bcd, and inserting at 2 gives bcad. Out-of-range values clamp to the nearer
    // end.
    const Case cases[] = {
        {"a", 2, "bcad"},  {"d", 0, "dbca"}, {"b", 99, "dcab"}, // past the end: last
        {"a", -5, "adcb"}, {"c", 2, "adcb"},                    // already there
    };
    for (const Case& c : cases) {
        p.FindChild(c.child)->SetSiblingIndex(c.index);
        EXPECT_EQ(Order(p), c.order) << c.child << " to " << c.index;
    }
    EXPECT_EQ(p.FindChild("c")->SiblingIndex(), 2);
    p.FindChild("a")->SetAsLastSibling();
    EXPECT_EQ(Order(p), "dcba");
    EXPECT_EQ(p.FindChild("x"), nullptr);
    EXPECT_EQ(p.Parent(), nullptr) << "a root has no parent";
    EXPECT_EQ(p.FindChild("a")->Parent(), &p);
}

TEST(ObjectTest, FindLooksAtInactiveObjectsAndDirectChildrenOnlyWhenAsked) {
    TestDriver t;
    t.Show("S", [](Scene& s) {
        Object& p = s.CreateObject("P");
        Object& hidden = p.AddChild("Hidden");
        // Only the parent is switched off; Deep keeps its own active flag, which is what separates
        // ActiveSelf from IsActiveInHierarchy below.
        hidden.SetActive(false);
        hidden.AddChild("Deep");
    });
    Object& p = t.Get("P");
    EXPECT_NE(t.Find("Deep"), nullptr) << "scene-wide search includes inactive objects";
    EXPECT_EQ(p.FindChild("Deep"), nullptr) << "FindChild looks at direct children only";
    EXPECT_EQ(p.FindDescendant("Deep")->Path(), "S:P/Hidden/Deep");
    EXPECT_FALSE(t.Get("Deep").IsActiveInHierarchy());
    EXPECT_TRUE(t.Get("Deep").ActiveSelf());
    // Leaving the inactive parent is enough to make Deep active in the hierarchy, with no
    // SetActive call. It is appended after Hidden.
    t.Get("Deep").SetParent(p);
    EXPECT_TRUE(t.Get("Deep").IsActiveInHierarchy());
    EXPECT_EQ(Order(p), "HiddenDeep");
}

TEST(ObjectTest, TransformsComposeAndFillParentFollowsTheScreen) {
    TestDriver::Options o;
    o.width = 400;
    o.height = 300;
    TestDriver t(o);
    t.Show("S", [](Scene& s) {
        Object& root = s.CreateObject("Canvas");
        root.AddComponent<Canvas>().scaleFactor = 2.0f;
        Object& panel = root.AddChild("Panel");
        panel.fillParent = true;
        Object& box = panel.AddChild("Box");
        box.pivot = {0.5f, 0.5f};
        box.localPosition = {50, 40};
        box.size = {20, 10};
        box.localScale = {2, -1};
    });
    // A filling child is measured in canvas units, not pixels: 400 x 300 divided by the scale
    // factor 2.
    EXPECT_EQ(t.Get("Panel").size, (Vec2{200, 150}));
    // Box centre (50, 40) in canvas units is (100, 80) on screen; 40 x 10 units, 80 x 20 pixels.
    EXPECT_EQ(t.Get("Box").ScreenRect(), (Rect{60, 70, 80, 20}));
    EXPECT_EQ(t.Get("Box").CenterInParent(), (Vec2{50, 40}));
    // Local points are measured from the pivot: x is 50 + 5 * 2 = 60 and y is 40 - 5 = 35 in
    // canvas units, doubled to pixels.
    EXPECT_EQ(t.Get("Box").LocalToScreen({5, 5}), (Vec2{120, 70})) << "y scale -1 flips";
    t.Resize(300, 500);
    EXPECT_EQ(t.App().ScreenWidth(), 300);
    // No frame is stepped after the resize, so the new layout must already be readable here: 300 /
    // 2 by 500 / 2.
    EXPECT_EQ(t.Get("Panel").size, (Vec2{150, 250}));
    EXPECT_EQ(t.Screenshot()->Width(), 300);
}
