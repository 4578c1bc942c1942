/*
 * Builds a screen's header and body and computes their rectangles from the canvas size. Layout
 * works in a fixed order: the header height comes first, the button sizes follow from it, and the
 * title gets what the buttons leave. Children are found by name, so "Stripe" and the buttons'
 * "Caption" must keep their names.
 */
#include "app/screens/ScreenFrame.h"

#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/PixelFont.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

ScreenFrame::ScreenFrame(engine::Object& aScreen, const std::string& aTitle) : _screen(&aScreen) {
    _header = &aScreen.AddChild("Header");
    Widgets::Panel(*_header, Theme::PANEL);
    engine::Object& stripe = _header->AddChild("Stripe");
    Widgets::Panel(stripe, Theme::ACCENT);
    engine::Object& title = _header->AddChild("Title");
    _title = &Widgets::Text(title, aTitle, 3.0f);
    _title->hAlign = engine::Label::HAlign::Left;
    _body = &aScreen.AddChild("Body");
}

engine::Button& ScreenFrame::AddHeaderButton(const std::string& aName, const std::string& aCaption, Rgb aFace,
                                             Rgb aDark) {
    // The button is a child of the screen, not of the header, so Layout places it in the screen's
    // units. The size set here lasts until then.
    engine::Object& object = _screen->AddChild(aName);
    object.SetRect(0, 0, 120, 48);
    _buttons.push_back(&object);
    return Widgets::Pill(object, aCaption, aFace, aDark);
}

void ScreenFrame::Layout(float aWidth, float aHeight) {
    const float w = std::max(aWidth, 1.0f), h = std::max(aHeight, 1.0f);
    // A tenth of the height or 14% of the width, whichever is less: 800 x 600 gives 60, and 1080 x
    // 1920 gives 151, cut to 96.
    _headerHeight = std::clamp(std::floor(std::min(h * 0.1f, w * 0.14f)), 24.0f, 96.0f);
    _screen->SetRect(0, 0, w, h);
    _header->SetRect(0, 0, w, _headerHeight);
    _header->FindChild("Stripe")->SetRect(0, _headerHeight - std::max(std::floor(_headerHeight / 16), 2.0f),
                                          w, std::max(std::floor(_headerHeight / 16), 2.0f));
    const float margin = std::floor(_headerHeight * 0.18f);
    const float buttonH = std::floor(_headerHeight * 0.62f);
    const float textPx = std::max(std::floor(_headerHeight / 24.0f), 1.0f);
    // Buttons from the right edge leftwards, in the order they were added.
    float right = w - margin;
    int visible = 0;
    for (engine::Object* button : _buttons) {
        // A hidden button takes no room, so the next ones move right and the title gains space.
        if (!button->ActiveSelf()) continue;
        const auto* label = button->FindChild("Caption")->GetComponent<engine::Label>();
        const float captionPx = Widgets::CaptionSize(buttonH);
        // The preferred width divided by the label's current pixel size is the width at size 1, so
        // the result does not depend on the size left by the last layout. A caption 90 wide at
        // size 3 needs 60 at size 2.
        float bw =
            std::max(label ? label->PreferredSize().x / std::max(label->pixelSize, 1.0f) * captionPx : 60.0f,
                     40.0f) +
            buttonH * 0.9f;
        bw = std::min(bw, w * 0.4f);
        right -= bw;
        button->SetRect(right, (_headerHeight - buttonH) / 2 - 1, bw, buttonH);
        if (auto* caption = button->FindChild("Caption")->GetComponent<engine::Label>())
            caption->pixelSize = captionPx;
        if (auto* image = button->GetComponent<engine::Image>())
            image->sliceScale = std::max(std::floor(buttonH / 16), 1.0f);
        right -= margin;
        ++visible;
    }
    (void)visible;
    // The title takes the room the buttons leave: a size smaller where it would reach them, and
    // none at all where even the smallest would (a narrow window keeps its buttons whole).
    const float room = right - margin;
    const int textWidth = engine::PixelFont::Default().MeasureLine(_title->text);
    float titlePx = textPx + (w > 500 ? 1 : 0);
    // At size 3 a text 40 units wide needs 120; with room for 100 it drops to size 2 and takes 80.
    while (titlePx > 1 && float(textWidth) * titlePx > room)
        titlePx -= 1;
    _title->pixelSize = titlePx;
    // Set on each layout, so a title hidden in a narrow window returns when the window widens.
    _title->GetObject().SetActive(float(textWidth) * titlePx <= room);
    _title->GetObject().SetRect(margin, 0, std::max(room, 1.0f), _headerHeight);
    _body->SetRect(0, _headerHeight, w, std::max(h - _headerHeight, 1.0f));
}

} // namespace octopad::app
