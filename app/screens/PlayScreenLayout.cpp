/*
 * Ties the play screen to one keypad and turns the canvas size into positions for everything drawn
 * around the picture. Start() looks the two up once and makes the first pass; Update() then
 * compares the canvas and the scaling choice with what the last pass recorded and runs Layout()
 * again on a difference. PlayLayout works out the rectangles from size and scaling; Layout()
 * applies them, deriving text sizes and the border from the picture's size. The play screen and
 * the keypad may each be absent, and their parts are then skipped.
 */
#include "app/screens/PlayScreenLayout.h"

#include "app/input/ButtonKeypad.h"
#include "app/input/DragPadKeypad.h"
#include "app/screens/PauseMenu.h"
#include "app/screens/PlayScreen.h"
#include "app/ui/PlayLayout.h"
#include "common/Log.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

// The keypad is connected both ways: it gets the screen as its handler, and the screen gets the
// keypad. That needs both, so it is skipped when either lookup found nothing.
void PlayScreenLayout::Start() {
    engine::Scene& scene = GetScene();
    if (engine::Object* screen = scene.Find("GameScreen")) _screen = screen->GetComponent<PlayScreen>();
    // The plain keypad wins when both are in the scene.
    if (engine::Object* keys = scene.Find("KeyCanvas"))
        _keypad = keys->GetComponent<ButtonKeypad>();
    else if (engine::Object* drag = scene.Find("KeyDragCanvas"))
        _keypad = drag->GetComponent<DragPadKeypad>();
    if (_keypad != nullptr && _screen != nullptr) {
        _keypad->SetHandler(_screen);
        _screen->SetKeypad(_keypad);
    }
    Layout();
}

void PlayScreenLayout::Update() {
    // With no play screen, Update() and Layout() must fall back to the same scaling, or the
    // comparison would differ on each call and lay out again every time.
    const engine::Object* canvas = GetObject().Parent();
    const PlayLayout::Scaling scaling =
        _screen != nullptr ? _screen->Choices().scaling : PlayLayout::Scaling::Fit;
    if (canvas != nullptr && (canvas->size != _laidOut || scaling != _scaling)) Layout();
}

void PlayScreenLayout::Layout() {
    engine::Object* canvas = GetObject().Parent();
    if (canvas == nullptr) return;
    // Recording size and scaling is what stops Update() from calling again until one of them
    // changes.
    _laidOut = canvas->size;
    _scaling = _screen != nullptr ? _screen->Choices().scaling : PlayLayout::Scaling::Fit;
    const PlayLayout layout(canvas->size.x, canvas->size.y, _scaling);
    const PlayLayout::Rect& pic = layout.Picture();
    if (_screen != nullptr) {
        // Rounding keeps the picture on whole pixels. A picture at x 100 and 512 wide puts the
        // pivot at 356.
        engine::Object& screen = _screen->GetObject();
        // The sprite's pivot is its top centre.
        screen.localPosition = {std::round(pic.x + pic.w / 2), std::round(pic.y)};
        screen.localScale = {layout.ScaleX(), layout.Scale()};
    }
    // The border grows with the picture but is at least 2: scale 2.5 gives 5, scale 0.8 gives 2.
    const float border = std::max(std::floor(layout.Scale() * 2), 2.0f);
    if (engine::Object* frame = canvas->FindChild("PictureFrame"))
        frame->SetRect(std::round(pic.x) - border, std::round(pic.y) - border, pic.w + 2 * border,
                       pic.h + 2 * border);
    // The smaller side decides: a 300 x 280 picture gives 2.33, so size 2.
    const float textPx = std::clamp(std::floor(std::min(pic.w, pic.h) / 120.0f), 1.0f, 4.0f);
    if (engine::Object* message = canvas->FindChild("Message")) {
        const float h = textPx * 30;
        // The message's bottom edge stays a twentieth of the picture's height above the picture's
        // bottom.
        message->SetRect(pic.x + pic.w * 0.05f, pic.y + pic.h - h - pic.h * 0.05f, pic.w * 0.9f, h);
        if (auto* label = message->FindChild("Text")->GetComponent<engine::Label>())
            label->pixelSize = textPx;
    }
    if (engine::Object* hint = canvas->FindChild("Hint")) {
        const float px = std::max(textPx - 1.0f, 1.0f);
        hint->SetRect(pic.x + pic.w * 0.05f, pic.y + pic.h * 0.04f, pic.w * 0.9f, px * 14);
        if (auto* label = hint->FindChild("Text")->GetComponent<engine::Label>()) label->pixelSize = px;
    }
    if (engine::Object* status = canvas->FindChild("Status")) {
        status->SetRect(pic.x, pic.y + pic.h * 0.3f, pic.w, pic.h * 0.4f);
        if (auto* label = status->FindChild("Text")->GetComponent<engine::Label>()) label->pixelSize = textPx;
    }
    if (engine::Object* menu = canvas->FindChild("PauseMenu"))
        if (auto* pause = menu->GetComponent<PauseMenu>()) pause->Layout(canvas->size.x, canvas->size.y);
    // Without a play screen the log line shows a zero rectangle, since no picture was placed.
    const engine::Rect shown = _screen != nullptr ? engine::Rect{pic.x, pic.y, pic.w, pic.h} : engine::Rect{};
    Log::Write("APP: play layout " + std::to_string(int(canvas->size.x)) + "x" +
               std::to_string(int(canvas->size.y)) + (layout.Landscape() ? " landscape" : " portrait") +
               ", picture at " + std::to_string(int(shown.x)) + "," + std::to_string(int(shown.y)) + " " +
               std::to_string(int(shown.w)) + "x" + std::to_string(int(shown.h)) + ", scale " +
               std::to_string(layout.Scale()) + ", " + PlayLayout::ScalingName(_scaling));
    if (_keypad != nullptr) {
        using G = KeypadLayout::Group;
        auto place = [&](G aGroup, const PlayLayout::Rect& r) {
            _keypad->PlaceGroup(aGroup, r.x, r.y, r.w, r.h);
        };
        place(G::Direction, layout.DirectionGroup());
        place(G::Action, layout.ActionGroup());
        place(G::StartSelect, layout.StartSelectGroup());
        place(G::Function, layout.FunctionGroup());
    }
}

} // namespace octopad::app
