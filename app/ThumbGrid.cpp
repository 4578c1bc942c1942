/*
 * Shows picture cards with captions in a scrolling grid. Awake makes the content object and hooks
 * dragging, AddItem puts cards into it, and Relayout places them for the grid's current size.
 * Adding and clearing only mark the layout as stale through _laidOutSize, so many changes cost one
 * Relayout at the next Update, or sooner if Reveal needs positions. Presses and drags share
 * _pressMoved, which tells a tap from a scroll.
 */
#include "app/ThumbGrid.h"

#include "app/GridLayout.h"
#include "app/Theme.h"
#include "app/Widgets.h"
#include "engine/Button.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "emulator/MyLog.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

namespace {
constexpr float TAP_DISTANCE = 12.0f; // screen pixels a press may move and still be a tap
}

void ThumbGrid::Awake() {
    if (_content != nullptr) return; // already set up by an early AddItem
    engine::Object& self = GetObject();
    self.clipChildren = true;
    _content = &self.AddChild("Content");
    auto& trigger = self.AddComponent<engine::EventTrigger>();
    trigger.AddEntry(engine::EventTriggerType::Drag, [this](const engine::PointerEvent& e) {
        // Stays set until the next press, so a finger that returns to its starting point does not
        // become a tap.
        if (engine::Vec2::Distance(e.position, e.pressPosition) > TAP_DISTANCE) _pressMoved = true;
        // Turns screen pixels into the grid's own units: a drag of -30 at scale 2 scrolls by 15.
        // The lower bound keeps a scale of 0 from dividing by zero.
        if (_pressMoved) ScrollBy(-e.delta.y / std::max(std::fabs(GetObject().WorldTransform().scale.y), 0.01f));
    });
    trigger.AddEntry(engine::EventTriggerType::PointerDown, [this](const engine::PointerEvent&) { _pressMoved = false; });
}

ThumbGrid::Item& ThumbGrid::AddItem(const std::string& aName, std::shared_ptr<engine::Sprite> aPicture,
                                    const std::string& aCaption, std::function<void()> aOnTap) {
    if (_content == nullptr) Awake();
    Item item;
    engine::Object& card = _content->AddChild(aName);
    Widgets::Panel(card, Theme::PANEL);
    item.object = &card;
    engine::Object& picture = card.AddChild("Picture");
    item.picture = &picture.AddComponent<engine::Image>(aPicture);
    item.picture->preserveAspect = true;
    // Pointer hits are left to the button object, which fills the card.
    item.picture->raycastTarget = false;
    engine::Object& caption = card.AddChild("Caption");
    item.caption = &Widgets::Text(caption, aCaption, 2.0f);
    engine::Object& buttonObject = card.AddChild("Button");
    buttonObject.fillParent = true;
    auto& face = buttonObject.AddComponent<engine::Image>(engine::Color::Clear());
    (void)face;
    item.button = &buttonObject.AddComponent<engine::Button>();
    // The tints go to the picture, since the button's own face is transparent.
    item.button->targetGraphic = &picture;
    item.button->pressedTint = {0.6f, 0.6f, 0.7f, 1.0f};
    item.button->disabledTint = {0.1f, 0.1f, 0.1f, 1.0f};
    // A press starts a possible tap; a drag beyond the tap distance turns it into a scroll.
    auto& trigger = buttonObject.AddComponent<engine::EventTrigger>();
    trigger.AddEntry(engine::EventTriggerType::PointerDown, [this](const engine::PointerEvent&) { _pressMoved = false; });
    if (aOnTap) {
        item.button->onClick.AddListener([this, tap = std::move(aOnTap)] {
            if (!_pressMoved) tap();
        });
    }
    _items.push_back(item);
    // No real size equals -1, so Update lays out again even though the grid's size has not
    // changed.
    _laidOutSize = {-1, -1};
    return _items.back();
}

void ThumbGrid::Clear() {
    for (Item& item : _items) item.object->Destroy();
    _items.clear();
    _scroll = 0;
    _laidOutSize = {-1, -1};
}

void ThumbGrid::SetAllEnabled(bool aEnabled) {
    // Reaches only the items present now; one added later is not affected.
    for (Item& item : _items) item.button->SetInteractable(aEnabled);
}

void ThumbGrid::ScrollBy(float aDelta) {
    // The limit is the one from the last Relayout; a scroll of 50 puts the content at y = -50.
    _scroll = std::clamp(_scroll + aDelta, 0.0f, _maxScroll);
    if (_content != nullptr) _content->localPosition = {0, -_scroll};
}

void ThumbGrid::Reveal(const engine::Object& aItem) {
    // Positions of cards added since the last layout are not set yet, so a stale layout is redone
    // first.
    if (_laidOutSize != GetObject().size) Relayout();
    // The pivot is taken out to get the upper edge: y 100, pivot 0.5 and height 40 give 80 to 120.
    // In a view of 100 at scroll 0 that scrolls by 20, just enough to show the lower edge.
    const float top = aItem.localPosition.y - aItem.pivot.y * aItem.size.y;
    const float bottom = top + aItem.size.y;
    const float view = GetObject().size.y;
    if (top < _scroll) ScrollBy(top - _scroll);
    else if (bottom > _scroll + view) ScrollBy(bottom - (_scroll + view));
}

void ThumbGrid::Relayout() {
    engine::Object& self = GetObject();
    _laidOutSize = self.size;
    const int32_t width = int32_t(self.size.x);
    const int32_t height = int32_t(self.size.y);
    // Caption height: two font pixels per unit of a 10-unit line, scaled with the items.
    const GridLayout probe(width, height, int32_t(_items.size()));
    const float textPx = std::clamp(std::floor(probe.ItemSize() / 90.0f), 1.0f, 4.0f);
    const int32_t reserve = int32_t(textPx * 12);
    // The caption height depends on the item size and the grid on the caption height, so the probe
    // without captions comes first: an item size of 200 gives textPx 2 and a reserve of 24.
    const GridLayout grid(width, height, int32_t(_items.size()), reserve);
    _content->SetRect(0, 0, float(width), float(grid.ContentHeight()));
    const float side = float(grid.ItemSize());
    // A side of 200 gives an inset of 5 and a picture area of 190; small cards keep at least 2.
    const float inset = std::max(std::floor(side / 40.0f), 2.0f);
    for (size_t i = 0; i < _items.size(); ++i) {
        const GridLayout::Cell cell = grid.CellAt(int32_t(i));
        Item& item = _items[i];
        item.object->SetRect(float(cell.x), float(cell.y), side, side + float(reserve));
        item.picture->GetObject().SetRect(inset, inset, side - 2 * inset, side - 2 * inset);
        item.caption->GetObject().SetRect(0, side, side, float(reserve));
        item.caption->pixelSize = textPx;
    }
    _maxScroll = float(grid.MaxScroll());
    // Moves nothing by itself, but clamps the old scroll to the new limit and puts the content
    // back at its offset after SetRect.
    ScrollBy(0);
    if (!_items.empty() && self.IsActiveInHierarchy()) {
        const engine::Rect r = _items.front().picture->GetObject().ScreenRect();
        MyLog::log("APP: grid " + self.GetScene().Name() + " " + std::to_string(width) + "x" + std::to_string(height) +
                   ": " + std::to_string(_items.size()) + " items, " + std::to_string(grid.Columns()) +
                   " columns, first picture at " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
                   std::to_string(int(r.w)) + "x" + std::to_string(int(r.h)));
    }
}

void ThumbGrid::Update() {
    if (GetObject().size != _laidOutSize) Relayout();
}

} // namespace octopad::app
