/*
 * Builds the on-screen buttons from a key table and turns pointer events on them into presses and
 * releases of GameButtons. Build creates the objects; Start finds them again by name, attaches the
 * pointer handlers and keeps both faces of each button in _looks. From then on the handlers record
 * in _pointerOn which button each pointer holds and go through Hold and LetGo, whose counts in
 * _holds put off the release until the last pointer lifts. OnKeyPressed and OnKeyReleased then
 * update _presses and the picture together. PlaceGroup works apart from this and only fits a group
 * into its rectangle.
 */
#include "app/input/ButtonKeypad.h"

#include "app/ui/PixelArt.h"
#include "app/ui/Widgets.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {

const char* GroupName(KeypadLayout::Group aGroup) {
    switch (aGroup) {
    case KeypadLayout::Group::Direction: return "DirectionGroup";
    case KeypadLayout::Group::Action: return "ActionGroup";
    case KeypadLayout::Group::StartSelect: return "StartSelectGroup";
    default: return "FunctionGroup";
    }
}

// The first key of a group creates it and later keys find it by name. The size is set only on
// creation; it is the design size from which PlaceGroup works out its scale.
engine::Object& Group(engine::Object& aKeypad, KeypadLayout::Group aGroup) {
    if (engine::Object* g = aKeypad.FindChild(GroupName(aGroup))) return *g;
    engine::Object& g = aKeypad.AddChild(GroupName(aGroup));
    const bool square = aGroup == KeypadLayout::Group::Direction || aGroup == KeypadLayout::Group::Action;
    const float h =
        square ? KeypadLayout::GROUP_SIZE
               : (aGroup == KeypadLayout::Group::Function ? KeypadLayout::FUNCTION_H : KeypadLayout::STRIP_H);
    g.SetRect(0, 0, KeypadLayout::GROUP_SIZE, h);
    return g;
}

PixelArt::Picture PictureOf(const KeypadLayout::Key& aKey, bool aPressed) {
    using B = GameButton;
    switch (aKey.shape) {
    case KeypadLayout::Shape::Arrow: {
        // Up needs no test of its own: it is what remains when the button is none of the other
        // three.
        PixelArt::Arrow arrow = PixelArt::Arrow::Up;
        if (aKey.button == B::Down) arrow = PixelArt::Arrow::Down;
        if (aKey.button == B::Left) arrow = PixelArt::Arrow::Left;
        if (aKey.button == B::Right) arrow = PixelArt::Arrow::Right;
        return PixelArt::ArrowButton(arrow, aPressed);
    }
    case KeypadLayout::Shape::Round:
        if (aKey.button == B::ActionAA || aKey.button == B::ActionBB)
            return PixelArt::RoundButton(Theme::SECOND, Theme::SECOND_DARK, aPressed);
        return PixelArt::RoundButton(Theme::ACCENT, Theme::ACCENT_DARK, aPressed);
    default:
        if (aKey.group == KeypadLayout::Group::Function)
            return PixelArt::PillButton(Theme::PANEL_LIGHT, Theme::PANEL, aPressed);
        return PixelArt::PillButton(Theme::KEY, Theme::KEY_DARK, aPressed);
    }
}

} // namespace

void ButtonKeypad::BuildKeys(engine::Object& aKeypad, std::span<const KeypadLayout::Key> aKeys) {
    for (const KeypadLayout::Key& key : aKeys) {
        engine::Object& button =
            Widgets::Child(Group(aKeypad, key.group), std::string(key.name), key.x, key.y, key.w, key.h);
        auto& image = button.AddComponent<engine::Image>();
        const bool pill = key.shape == KeypadLayout::Shape::Pill;
        image.sprite = Widgets::SpriteOf(PictureOf(key, false), pill ? 7.0f : 0.0f);
        if (pill) {
            image.type = engine::Image::Type::Sliced;
            // A whole-number scale of at least 1: a height of 40 gives floor(2.5) = 2, and a
            // height of 12 gives 0, raised to 1.
            image.sliceScale = std::max(std::floor(key.h / 16.0f), 1.0f);
        }
        button.AddComponent<engine::EventTrigger>();
        if (!key.label.empty()) {
            engine::Object& caption = Widgets::Child(button, "Caption", 0, 0, key.w, key.h - (pill ? 2 : 4));
            const float px =
                pill ? std::max(std::floor(key.h / 16.0f), 1.0f) : std::max(std::floor(key.h / 14.0f), 1.0f);
            // Labels of several characters on keys that are not pills take three quarters of the
            // size: a height of 56 gives px 4, so "AB" would be set at 3.
            Widgets::Text(caption, std::string(key.label), key.label.size() > 1 && !pill ? px * 0.75f : px);
        }
    }
}

ButtonKeypad& ButtonKeypad::Build(engine::Object& aKeypad) {
    BuildKeys(aKeypad, KeypadLayout::Keypad1());
    return aKeypad.AddComponent<ButtonKeypad>();
}

engine::Object* ButtonKeypad::FindButton(const std::string& aName) const {
    return GetScene().Find(aName);
}

void ButtonKeypad::Start() {
    // Keys() is virtual, so a derived keypad is set up from its own table. A key whose object is
    // not found is skipped and gets no look.
    for (const KeypadLayout::Key& key : Keys()) {
        if (engine::Object* object = FindButton(std::string(key.name))) {
            SetupButton(*object, key.button);
            // Looks are stored by button, not by name, so a second key with the same button would
            // overwrite the first one's entry.
            Look& look = _looks[key.button];
            look.image = object->GetComponent<engine::Image>();
            if (look.image != nullptr) {
                // The face already on the object serves as the released one; only the pressed face
                // is made here.
                look.up = look.image->sprite;
                look.down = Widgets::SpriteOf(PictureOf(key, true),
                                              key.shape == KeypadLayout::Shape::Pill ? 7.0f : 0.0f);
            }
            // Null for a key with an empty label, as BuildKeys gives it no caption; ShowPressed
            // checks for that.
            look.caption = object->FindChild("Caption");
            // The pressed face drops two picture pixels; the caption drops with it.
            if (look.up) look.drop = 2.0f * key.h / float(look.up->GetTexture()->Height());
        }
    }
}

void ButtonKeypad::SetupButton(engine::Object& aObject, GameButton aButton) {
    auto* trigger = aObject.GetComponent<engine::EventTrigger>();
    if (trigger == nullptr) trigger = &aObject.AddComponent<engine::EventTrigger>();
    trigger->AddEntry(engine::EventTriggerType::PointerUp,
                      [this, aButton](const engine::PointerEvent& aEvent) {
                          // The release goes to the button the pointer went down on; it lets go of the one
                          // the pointer holds now (an arrow it slid onto).
                          GameButton held = aButton;
                          if (auto it = _pointerOn.find(aEvent.pointerId); it != _pointerOn.end()) {
                              held = it->second;
                              _pointerOn.erase(it);
                          }
                          LetGo(held);
                      });
    trigger->AddEntry(engine::EventTriggerType::PointerDown,
                      [this, aButton](const engine::PointerEvent& aEvent) {
                          _pointerOn[aEvent.pointerId] = aButton;
                          Hold(aButton);
                      });
    if (!IsArrow(aButton)) return;
    // A finger sliding from one arrow onto another moves to it, as on the drag pad.
    trigger->AddEntry(engine::EventTriggerType::Drag, [this](const engine::PointerEvent& aEvent) {
        auto it = _pointerOn.find(aEvent.pointerId);
        // ReleaseAll forgets the pointers, so a finger still down after it cannot press an arrow
        // by sliding; it has to go down again first.
        if (it == _pointerOn.end()) return;
        const GameButton now = ArrowAt(aEvent.position);
        // Off the arrows the pointer keeps the one it last held, so crossing a gap between two
        // arrows does not release anything.
        if (now == GameButton::None || now == it->second) return;
        const GameButton before = it->second;
        it->second = now;
        // The old arrow goes before the new one comes, so one pointer never holds two arrows at
        // once.
        LetGo(before);
        Hold(now);
    });
}

// Each pointer that goes down passes a press on, even if another already holds the button, so two
// presses may be followed by a single release.
void ButtonKeypad::Hold(GameButton aButton) {
    ++_holds[aButton];
    OnKeyPressed(aButton);
}

void ButtonKeypad::LetGo(GameButton aButton) {
    // With several fingers on one button, it is released when the last one lifts; a finger
    // lifting after ReleaseAll let go of everything changes nothing.
    int& holds = _holds[aButton];
    if (holds <= 0) return;
    // With two fingers on the button the first lift takes the count from 2 to 1 and stops here;
    // the second takes it to 0 and releases.
    if (--holds > 0) return;
    OnKeyReleased(aButton);
}

bool ButtonKeypad::IsArrow(GameButton aButton) {
    return aButton == GameButton::Up || aButton == GameButton::Down || aButton == GameButton::Left ||
           aButton == GameButton::Right;
}

// Tests the arrows in table order and returns the first hit, so where two rectangles overlap the
// earlier key wins. Hidden buttons do not count.
GameButton ButtonKeypad::ArrowAt(engine::Vec2 aScreen) const {
    for (const KeypadLayout::Key& key : Keys()) {
        if (!IsArrow(key.button)) continue;
        const engine::Object* object = FindButton(std::string(key.name));
        if (object != nullptr && object->IsActiveInHierarchy() && object->ScreenRect().Contains(aScreen))
            return key.button;
    }
    return GameButton::None;
}

// A direct call bypasses _holds: it presses the button without counting a pointer, so LetGo will
// not undo it and OnKeyReleased has to.
void ButtonKeypad::OnKeyPressed(GameButton aButtonId) {
    _presses.OnKeyPressed(aButtonId);
    ShowPressed(aButtonId, true);
}

void ButtonKeypad::OnKeyReleased(GameButton aButtonId) {
    _presses.OnKeyReleased(aButtonId);
    ShowPressed(aButtonId, false);
}

void ButtonKeypad::ReleaseAll() {
    _holds.clear();
    _pointerOn.clear();
    for (GameButton button : _presses.Pressed())
        ShowPressed(button, false);
    // Comes after the loop, which needs Pressed() to still list the held buttons in order to
    // restore their pictures.
    _presses.ReleaseAll();
}

void ButtonKeypad::OnDestroy() {
    _presses.SetHandler(nullptr); // the handler may be going away in the same teardown
    _presses.ReleaseAll();
}

void ButtonKeypad::ShowPressed(GameButton aButton, bool aPressed) {
    auto it = _looks.find(aButton);
    // A button without a key on screen, or whose object has no image, can still be pressed; there
    // is just nothing to redraw.
    if (it == _looks.end() || it->second.image == nullptr) return;
    Look& look = it->second;
    look.image->sprite = aPressed ? look.down : look.up;
    // The position is set and not added to, so repeated presses do not push the caption further
    // down.
    if (look.caption != nullptr) look.caption->localPosition.y = aPressed ? look.drop : 0.0f;
}

void ButtonKeypad::PlaceGroup(KeypadLayout::Group aGroup, float aX, float aY, float aW, float aH) {
    engine::Object* group = GetObject().FindChild(GroupName(aGroup));
    if (group == nullptr) return;
    // Uniform scale that fits the design size into the rectangle, centred in it.
    const float dw = group->size.x, dh = group->size.y;
    // The smaller ratio keeps the whole group inside: a 200 by 100 group in a 300 by 300 rectangle
    // has ratios 1.5 and 3, takes 1.5 and is left with 75 above and below. The lower limit keeps
    // the scale positive when the rectangle is empty.
    const float s = std::max(std::min(aW / dw, aH / dh), 0.01f);
    group->localScale = {s, s};
    group->pivot = {0, 0};
    group->localPosition = {aX + (aW - dw * s) / 2, aY + (aH - dh * s) / 2};
    // Captions are drawn in whole screen pixels per font pixel: at this scale a pill's caption
    // may come out wider than the pill (the four function buttons share one row), so each takes
    // the largest size whose drawn width fits.
    for (const KeypadLayout::Key& key : Keys()) {
        if (key.group != aGroup || key.shape != KeypadLayout::Shape::Pill) continue;
        engine::Object* button = group->FindChild(std::string(key.name));
        engine::Object* caption = button != nullptr ? button->FindChild("Caption") : nullptr;
        auto* label = caption != nullptr ? caption->GetComponent<engine::Label>() : nullptr;
        if (label == nullptr) continue;
        // Six design units stay free beside the text, and s converts the rest to the drawn size: a
        // width of 60 at scale 0.5 leaves 27.
        const float room = (key.w - 6.0f) * s;
        // Starts again from the size BuildKeys chose, not from the label's present one, so a
        // caption shrunk for a small layout grows back in a larger one.
        float px = std::max(std::floor(key.h / 16.0f), 1.0f);
        // Dividing by aPx gives the width in font pixels, which is then multiplied by the rounded
        // screen pixels for each. For 30 font pixels, aPx 2 and s 0.8, round(1.6) = 2 gives 60
        // where plain scaling would give 48.
        auto drawnWidth = [&](float aPx) {
            label->pixelSize = aPx;
            return label->PreferredSize().x / aPx * std::max(1.0f, std::round(aPx * s));
        };
        // Stops at 0.25 even if the text is still too wide, so the size never reaches zero.
        while (px > 0.25f && drawnWidth(px) > room)
            px -= 0.25f;
        // Needed even when nothing shrank, because drawnWidth leaves the last size it tried in the
        // label.
        label->pixelSize = std::max(px, 0.25f);
    }
}

} // namespace octopad::app
