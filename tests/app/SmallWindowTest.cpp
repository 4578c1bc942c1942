// Small windows: down to the smallest window (OctopadApp::MIN_WINDOW_SIDE square) and in
// narrow and flat shapes, no two texts of a screen touch (two pixels apart at least) and none
// runs out of the window.
#include "AppDriver.h"

#include "app/OctopadApp.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/screens/SettingsScreen.h"
#include "app/storage/EngineStorage.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/PixelFont.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace octopad;
using namespace octopad::app;
using namespace octopad::app::test;

namespace {

// One drawn text as Collect records it and Problems compares it. The box is in screen pixels and
// already cut to the scrolling views around it, so it holds only the part they let through.
struct Text {
    std::string path;
    engine::Rect box;
};

// Where a label draws its text on the screen (the arithmetic of Label::Draw).
engine::Rect TextRect(const engine::Label& aLabel) {
    const engine::PixelFont& font = engine::PixelFont::Default();
    const engine::Object& o = aLabel.GetObject();
    const engine::Rect box = o.ScreenRect();
    // Screen pixels for one font pixel, whole and never below 1, which also keeps the division
    // below from zero: size 2 at scale 0.6 gives 1.2, so 1; size 3 gives 1.8, so 2.
    const float px = std::max(1.0f, std::round(aLabel.pixelSize * std::fabs(o.WorldTransform().scale.y)));
    const auto lines = font.Wrap(aLabel.text, aLabel.wrap ? int(box.w / px) : 0);
    float w = 0;
    for (const auto& line : lines)
        w = std::max(w, font.MeasureLine(line) * px);
    // Three lines are two line heights and one cap height tall: the room under the last line's
    // capitals is not counted.
    const float h =
        (float(lines.size()) - 1) * engine::PixelFont::kLineHeight * px + engine::PixelFont::kCapHeight * px;
    float x = box.x, y = box.y;
    // Left and top need no branch, as x and y start at the box's corner. A text wider than its box
    // sticks out on both sides when centred: 140 in a box of 100 starts 20 to the left of it.
    if (aLabel.hAlign == engine::Label::HAlign::Center) x = box.x + (box.w - w) * 0.5f;
    if (aLabel.hAlign == engine::Label::HAlign::Right) x = box.x + box.w - w;
    if (aLabel.vAlign == engine::Label::VAlign::Middle) y = box.y + (box.h - h) * 0.5f;
    if (aLabel.vAlign == engine::Label::VAlign::Bottom) y = box.y + box.h - h - 2 * px;
    return {std::round(x), std::round(y), w, h};
}

// The visible texts under aObject (clipped by the scrolling views they are in).
void Collect(const engine::Object& aObject, const std::string& aPath, engine::Rect aClip,
             std::vector<Text>& aOut) {
    if (!aObject.IsActiveInHierarchy()) return;
    const std::string path = aPath + "/" + aObject.Name();
    if (const auto* label = aObject.GetComponent<engine::Label>();
        label != nullptr && !label->text.empty() && label->color.a > 0) {
        const engine::Rect r = TextRect(*label).Intersect(aClip);
        if (r.w > 0 && r.h > 0) aOut.push_back({path + " \"" + label->text.substr(0, 24) + "\"", r});
    }
    // The clip narrows after the object's own label was taken, so it cuts only the children; aClip
    // is a copy, so siblings keep the wider one.
    if (aObject.clipChildren) aClip = aClip.Intersect(aObject.ScreenRect());
    for (int i = 0; i < aObject.ChildCount(); ++i)
        Collect(aObject.Child(i), path, aClip, aOut);
}

// Overlapping texts and texts outside the window, one line each ("" when none).
std::string Problems(AppDriver& aApp, int aWidth, int aHeight) {
    std::vector<engine::Object*> roots;
    aApp.driver.App().Scenes().CollectDrawOrder(roots);
    std::vector<Text> texts;
    const engine::Rect window{0, 0, float(aWidth), float(aHeight)};
    // Starting from the window instead would cut off what runs outside it, and the check below
    // would find nothing to report.
    const engine::Rect everywhere{-1e6f, -1e6f, 2e6f, 2e6f};
    for (engine::Object* root : roots)
        Collect(*root, "", everywhere, texts);
    std::ostringstream out;
    for (size_t i = 0; i < texts.size(); ++i) {
        const engine::Rect in = texts[i].box.Intersect(window);
        if (in.w < texts[i].box.w - 0.5f || in.h < texts[i].box.h - 0.5f)
            out << "outside: " << texts[i].path << "\n";
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // at least two pixels apart: one text's box grown by two meets nothing of another
            const engine::Rect& a = texts[i].box;
            // Growing one box of the pair is enough for a gap on either side. A text ending at x
            // 60 grows to 62: a neighbour in the same row starting at 61 overlaps by 1 and is
            // reported, one at 62 is not.
            const engine::Rect grown{a.x - 2, a.y - 2, a.w + 4, a.h + 4};
            const engine::Rect both = grown.Intersect(texts[j].box);
            if (both.w > 0.5f && both.h > 0.5f)
                out << "too close: " << texts[i].path << " / " << texts[j].path << "\n";
        }
    }
    return out.str();
}

TEST(SmallWindowTest, NoTextsOverlapDownToTheSmallestWindow) {
    NEED_BUILT_GAME(game);
    const int m = OctopadApp::MIN_WINDOW_SIDE;
    for (auto [w, h] :
         {std::pair{m, m}, std::pair{m, 480}, std::pair{480, m}, std::pair{540, 960}, std::pair{960, 540}}) {
        // Puts the window size into each failure below, as the same checks run for five sizes.
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        AppDriver app(w, h);
        auto check = [&](const char* aScreen) {
            app.driver.Step(2);
            // Comparing with an empty text makes a failure print the whole list of clashes.
            EXPECT_EQ(Problems(app, w, h), "") << aScreen;
        };
        check("game list");
        ASSERT_TRUE(app.Tap("SettingButton"));
        check("settings");
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("LoadSaveButton"));
        check("no saves yet");
        ASSERT_TRUE(app.Tap("BackButton"));
        ASSERT_TRUE(app.Tap("Game_" + game));
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
        check("play");
        ASSERT_TRUE(app.Tap("Func3Button"));
        check("save slots");
        // The arrow keypad instead of the drag pad.
        EngineStorage(app.driver.App()).SaveIntSetting(SettingsScreen::KEYPAD_PREF, 0);
        app.app->Manager().GoTo(std::make_unique<PlayPage>(game), true);
        ASSERT_TRUE(app.RunUntil([&] { return app.Play() != nullptr && app.Play()->IsRunning(); }));
        // Without this a page that still had the drag pad could pass the last check as the arrow
        // keypad.
        ASSERT_NE(app.Find("KeyCanvas"), nullptr);
        check("play, arrow keypad");
    }
}

} // namespace
