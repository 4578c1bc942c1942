// What the screen shows: pictures, sprites, text and clipping, checked pixel by pixel on the
// headless renderer (SDL's software renderer, the same drawing code as a window).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/PixelFont.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "engine/TestDriver.h"
#include "engine/Texture.h"

using namespace octopad::engine;

namespace {

// A 4 x 2 texture with a distinct colour per pixel.
std::shared_ptr<Texture> Checker() {
    auto t = Texture::Create(4, 2);
    const uint32_t colours[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00,
                                 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF, 0xFF808080};
    for (int i = 0; i < 8; ++i)
        t->SetPixel(i % 4, i / 4, colours[i]);
    return t;
}

} // namespace

TEST(RenderTest, ImagesScaleWithNearestNeighbourUnderCanvasScaling) {
    TestDriver::Options o;
    o.width = 200;
    o.height = 100;
    TestDriver t(o);
    t.Show("S", [](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>().scaleFactor = 2.0f; // one canvas unit = 2 pixels
        Object& pic = canvas.AddChild("Pic");
        pic.SetRect(10, 5, 40, 20); // 80 x 40 pixels at (20, 10)
        pic.AddComponent<Image>(Sprite::Whole(Checker()));
        Object& flipped = canvas.AddChild("Flipped");
        flipped.pivot = {0.5f, 0.5f};
        flipped.SetRect(60, 5, 40, 20);
        flipped.localScale = {-1, 1};
        flipped.AddComponent<Image>(Sprite::Whole(Checker()));
    });
    // Each texel covers a 20 x 20 pixel block, with hard edges.
    EXPECT_EQ(t.PixelAt(20, 10), 0xFFFF0000u);
    EXPECT_EQ(t.PixelAt(39, 29), 0xFFFF0000u);
    EXPECT_EQ(t.PixelAt(40, 10), 0xFF00FF00u);
    EXPECT_EQ(t.PixelAt(99, 49), 0xFF808080u);
    EXPECT_EQ(t.PixelAt(19, 10), 0xFF000000u) << "nothing drawn left of the picture";
    // A negative scale mirrors the picture about its pivot.
    EXPECT_EQ(t.PixelAt(120, 10), 0xFFFFFF00u);
    EXPECT_EQ(t.PixelAt(199, 10), 0xFFFF0000u);
}

TEST(RenderTest, SpriteRendererPlacesBySpritePivotAndTints) {
    TestDriver::Options o;
    o.width = 64;
    o.height = 64;
    TestDriver t(o);
    t.Show("S", [](Scene& s) {
        Object& obj = s.CreateObject("Sprite");
        obj.localPosition = {32, 32};
        obj.localScale = {4, 4};
        auto& r = obj.AddComponent<SpriteRenderer>(Sprite::Whole(Checker(), {0.5f, 0.5f}, 1.0f));
        r.color = Color(1, 1, 1, 1);
    });
    // 4 x 2 texels at 4 px each, centred on (32, 32): x 24..40, y 28..36.
    EXPECT_EQ(t.PixelAt(24, 28), 0xFFFF0000u);
    EXPECT_EQ(t.PixelAt(39, 35), 0xFF808080u);
    EXPECT_EQ(t.PixelAt(23, 28), 0xFF000000u);
    t.Get("Sprite").GetComponent<SpriteRenderer>()->color = Color(0.5f, 0.5f, 0.5f, 1);
    const uint32_t tinted = t.PixelAt(24, 28);
    EXPECT_NEAR(static_cast<int>((tinted >> 16) & 0xFF), 128, 2);
}

TEST(RenderTest, LabelDrawsCrispGlyphsAndClipStopsChildren) {
    TestDriver::Options o;
    o.width = 120;
    o.height = 40;
    TestDriver t(o);
    t.Show("S", [](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& text = canvas.AddChild("Text");
        text.SetRect(0, 0, 120, 40);
        Label& l = text.AddComponent<Label>("I", 3.0f, Color::White());
        l.hAlign = Label::HAlign::Left;
        l.vAlign = Label::VAlign::Top;
        Object& clip = canvas.AddChild("Clip");
        clip.SetRect(60, 0, 20, 20);
        clip.clipChildren = true;
        Object& big = clip.AddChild("Big");
        big.SetRect(-60, 0, 200, 40);
        big.AddComponent<Image>(Color::FromRGB(0x00FF00));
    });
    // "I" is three font pixels wide and seven high: at 3 screen pixels each, 9 x 21.
    const auto shot = t.Screenshot();
    int lit = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const uint32_t p = shot->GetPixel(x, y);
            EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << "a blended pixel at " << x << "," << y;
            lit += p == 0xFFFFFFFFu;
        }
    }
    EXPECT_EQ(lit, (3 + 3 + 5) * 9) << "top bar, bottom bar and five stem pixels of 3 x 3";
    EXPECT_EQ(PixelFont::Default().MeasureLine("I"), 3);
    // The child is drawn only inside its clipping parent.
    EXPECT_EQ(shot->GetPixel(60, 0), 0xFF00FF00u);
    EXPECT_EQ(shot->GetPixel(79, 19), 0xFF00FF00u);
    EXPECT_EQ(shot->GetPixel(80, 0), 0xFF000000u);
    EXPECT_EQ(shot->GetPixel(60, 20), 0xFF000000u);
}

// The interface is kept in a render target and drawn again only when one of its draws changes;
// a live picture (the game's) is composed over it each frame it changes, with what lies over
// it still on top; a frame with nothing changed draws nothing.
TEST(RenderTest, TheInterfaceIsDrawnAgainOnlyWhenAWidgetChanges) {
    TestDriver::Options o;
    o.width = 100;
    o.height = 60;
    TestDriver t(o);
    auto picture = Texture::Create(8, 8);
    picture->live = true;
    picture->Fill(0xFF0000FFu);
    t.Show("S", [&](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& panel = canvas.AddChild("Panel");
        panel.SetRect(0, 0, 40, 20);
        panel.AddComponent<Image>(Color::FromRGB(0xFF0000));
        Object& text = canvas.AddChild("Text");
        text.SetRect(50, 0, 40, 20);
        text.AddComponent<Label>("A", 2.0f, Color::White());
        Object& game = canvas.AddChild("Game");
        game.SetRect(0, 30, 40, 20);
        game.AddComponent<Image>(Sprite::Whole(picture));
        Object& over = canvas.AddChild("Over"); // a message over the picture
        over.SetRect(10, 35, 10, 10);
        over.AddComponent<Image>(Color::FromRGB(0x00FF00));
        Object& beside = canvas.AddChild("Beside"); // after the picture, but not over it
        beside.SetRect(60, 30, 20, 20);
        beside.AddComponent<Image>(Color::FromRGB(0xFFFF00));
    });
    auto stats = [&] { return t.App().GetDrawStats(); };
    t.Step(2);
    const auto settled = stats();
    t.Step(5);
    EXPECT_EQ(stats().framesComposed, settled.framesComposed) << "an unchanged screen draws nothing";
    EXPECT_EQ(stats().interfaceRedraws, settled.interfaceRedraws);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a label's text", [&] { t.Get("Text").GetComponent<Label>()->text = "B"; }},
        {"a panel's colour", [&] { t.Get("Panel").GetComponent<Image>()->color = Color::FromRGB(0x800000); }},
        {"a widget hidden", [&] { t.Get("Beside").SetActive(false); }},
    };
    uint64_t redraws = settled.interfaceRedraws, composed = settled.framesComposed;
    for (const Change& c : changes) {
        c.apply();
        t.Step(3);
        EXPECT_EQ(stats().interfaceRedraws, ++redraws) << c.what << ": drawn again once";
        EXPECT_EQ(stats().framesComposed, ++composed) << c.what;
    }
    // The live picture changes every frame: composed each frame, the interface left as it is.
    for (int i = 0; i < 4; ++i) {
        picture->SetPixel(i, 0, 0xFFFFFFFFu);
        t.Step(1);
    }
    EXPECT_EQ(stats().framesComposed, composed + 4);
    EXPECT_EQ(stats().interfaceRedraws, redraws);
    // The composed picture is the one drawn in order.
    EXPECT_EQ(t.PixelAt(5, 5), 0xFF800000u);
    EXPECT_EQ(t.PixelAt(2, 45), 0xFF0000FFu) << "the game picture";
    EXPECT_EQ(t.PixelAt(0, 30), 0xFFFFFFFFu) << "its newest pixels";
    EXPECT_EQ(t.PixelAt(15, 40), 0xFF00FF00u) << "the message over the picture stays on top";
    EXPECT_EQ(t.PixelAt(70, 40), 0xFF000000u) << "the hidden widget is gone";
}

TEST(RenderTest, ShowcaseScreenshot) {
    // A small screen of everything, saved for a person to look at (OCTOPAD_SHOTS=folder).
    TestDriver::Options o;
    o.width = 360;
    o.height = 240;
    TestDriver t(o);
    t.Show("S", [](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        Canvas& c = canvas.AddComponent<Canvas>();
        c.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        c.referenceResolution = {180, 120};
        Object& bg = canvas.AddChild("Bg");
        bg.fillParent = true;
        bg.AddComponent<Image>(Color::FromRGB(0x1B1F3B));
        Object& title = canvas.AddChild("Title");
        title.SetRect(0, 4, 180, 20);
        Label& l = title.AddComponent<Label>("Octopad 0123456789", 1.0f, Color::FromRGB(0xFFD166));
        l.shadow = Color::FromRGB(0x000000);
        Object& body = canvas.AddChild("Body");
        body.SetRect(4, 26, 172, 60);
        Label& b = body.AddComponent<Label>(
            "The quick brown fox jumps over the lazy dog. !?#$%&*()[]{}<>/\\|@^_~ \x01\x02\x03\x04", 1.0f);
        b.wrap = true;
        b.hAlign = Label::HAlign::Left;
        b.vAlign = Label::VAlign::Top;
        // A nine-sliced rounded button drawn in code.
        auto tex = Texture::Create(8, 8);
        tex->Fill(0xFF3A86FF);
        for (int i : {0, 7})
            for (int j : {0, 7})
                tex->SetPixel(i, j, 0);
        for (int x = 1; x < 7; ++x)
            tex->SetPixel(x, 7, 0xFF1F4E99);
        Object& btn = canvas.AddChild("Button");
        btn.SetRect(50, 88, 80, 24);
        Image& img = btn.AddComponent<Image>(Sprite::Whole(tex, {0.5f, 0.5f}, 1.0f, {2, 2, 2, 2}));
        img.type = Image::Type::Sliced;
        img.sliceScale = 1.0f;
        btn.AddChild("Text").fillParent = true;
        btn.Child(0).AddComponent<Label>("PLAY", 1.0f);
    });
    if (const char* dir = std::getenv("OCTOPAD_SHOTS")) {
        EXPECT_TRUE(t.SaveScreenshot(std::string(dir) + "/engine-showcase.png"));
    }
    // Button centre (canvas 90, 100 -> pixel 180, 200) is button blue unless covered by text.
    EXPECT_EQ(t.PixelAt(110, 180), 0xFF3A86FFu);
}
