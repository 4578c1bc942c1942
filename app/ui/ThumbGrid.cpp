/*
 * Builds a card of child objects for each item and places the cards by grid arithmetic inside a
 * scrolled content object. Adding or clearing items only marks the layout as stale; the next
 * Update, or a Reveal before it, runs Relayout, so many items can be added at the cost of one
 * layout. Cards belong to the object tree, and the item list holds plain pointers to them.
 */
#include "app/ui/ThumbGrid.h"

#include "app/ui/GridLayout.h"
#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "common/Log.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ScrollRect.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

void ThumbGrid::Awake() {
    if (_content != nullptr) return; // already set up by an early AddItem
    engine::Object& self = GetObject();
    _content = &self.AddChild("Content");
    // The engine's scrolling view: drag or wheel scrolls, a tap still clicks a card.
    _scrollRect = &self.AddComponent<engine::ScrollRect>();
    _scrollRect->content = _content;
    _scrollRect->vertical = true;
    _scrollRect->horizontal = false;
}

ThumbGrid::Item& ThumbGrid::AddItem(const std::string& aName, std::shared_ptr<engine::Sprite> aPicture,
                                    const std::string& aCaption, std::function<void()> aOnTap) {
    // Items may be added before the engine has called Awake; its own check then makes the later
    // call do nothing.
    if (_content == nullptr) Awake();
    Item item;
    engine::Object& card = _content->AddChild(aName);
    Widgets::Panel(card, Theme::PANEL);
    item.object = &card;
    engine::Object& picture = card.AddChild("Picture");
    item.picture = &picture.AddComponent<engine::Image>(aPicture);
    item.picture->preserveAspect = true;
    item.picture->raycastTarget = false;
    engine::Object& caption = card.AddChild("Caption");
    item.caption = &Widgets::Text(caption, aCaption, 2.0f);
    // The button lies on a clear image filling the card, so the whole card takes the tap, while
    // the tints are aimed at the picture through targetGraphic.
    engine::Object& buttonObject = card.AddChild("Button");
    buttonObject.fillParent = true;
    auto& face = buttonObject.AddComponent<engine::Image>(engine::Color::Clear());
    (void)face;
    item.button = &buttonObject.AddComponent<engine::Button>();
    item.button->targetGraphic = &picture;
    item.button->pressedTint = {0.6f, 0.6f, 0.7f, 1.0f};
    item.button->disabledTint = {0.1f, 0.1f, 0.1f, 1.0f};
    if (aOnTap) item.button->onClick.AddListener(std::move(aOnTap));
    _items.push_back(item);
    // No real size is negative, so this forces a layout at the next Update.
    _laidOutSize = {-1, -1};
    // The reference points into the vector and can dangle after the next AddItem or Clear; copy
    // the Item to keep its pointers for longer.
    return _items.back();
}

void ThumbGrid::Clear() {
    // Objects are destroyed while the list still names them; any copied Item is stale from here
    // on.
    for (Item& item : _items)
        item.object->Destroy();
    _items.clear();
    if (_scrollRect != nullptr) _scrollRect->SetOffset({0, 0});
    _laidOutSize = {-1, -1};
}

void ThumbGrid::SetAllEnabled(bool aEnabled) {
    for (Item& item : _items)
        item.button->SetInteractable(aEnabled);
}

float ThumbGrid::Scroll() const {
    return _scrollRect != nullptr ? _scrollRect->Offset().y : 0.0f;
}

void ThumbGrid::ScrollBy(float aDelta) {
    if (_scrollRect != nullptr) _scrollRect->SetOffset({0, Scroll() + aDelta});
}

void ThumbGrid::Reveal(const engine::Object& aItem) {
    // Freshly added cards have no position yet, so a stale layout must be redone before their
    // edges are read.
    if (_laidOutSize != GetObject().size) Relayout();
    const float top = aItem.localPosition.y - aItem.pivot.y * aItem.size.y;
    const float bottom = top + aItem.size.y;
    const float view = GetObject().size.y;
    const float scroll = Scroll();
    // With a view of 400 scrolled to 100, a card from 450 to 600 ends 100 below the visible part,
    // so the offset becomes 200. A card already in full view moves nothing.
    if (top < scroll)
        ScrollBy(top - scroll);
    else if (bottom > scroll + view)
        ScrollBy(bottom - (scroll + view));
}

void ThumbGrid::Relayout() {
    engine::Object& self = GetObject();
    _laidOutSize = self.size;
    const int32_t width = int32_t(self.size.x);
    const int32_t height = int32_t(self.size.y);
    // Caption height: two font pixels per unit of a 10-unit line, scaled with the items.
    const GridLayout probe(width, height, int32_t(_items.size()));
    // Caption height depends on the item size, which depends on the space kept for captions; a
    // first grid without captions breaks the circle. An item size of 200 gives text scale 2 and,
    // for one line, a reserve of 24.
    const float textPx = std::clamp(std::floor(probe.ItemSize() / 90.0f), 1.0f, 4.0f);
    const int32_t reserve = int32_t(textPx * 12 * std::max(_captionLines, 1));
    const GridLayout grid(width, height, int32_t(_items.size()), reserve);
    _content->SetRect(0, 0, float(width), float(grid.ContentHeight()));
    const float side = float(grid.ItemSize());
    const float inset = std::max(std::floor(side / 40.0f), 2.0f);
    for (size_t i = 0; i < _items.size(); ++i) {
        const GridLayout::Cell cell = grid.CellAt(int32_t(i));
        Item& item = _items[i];
        item.object->SetRect(float(cell.x), float(cell.y), side, side + float(reserve));
        item.picture->GetObject().SetRect(inset, inset, side - 2 * inset, side - 2 * inset);
        item.caption->GetObject().SetRect(0, side, side, float(reserve));
        item.caption->pixelSize = textPx;
    }
    // Sets the same offset again now that the content height may have changed.
    ScrollBy(0);
    // The check for items must come first, since front() on an empty vector is undefined.
    if (!_items.empty() && self.IsActiveInHierarchy()) {
        const engine::Rect r = _items.front().picture->GetObject().ScreenRect();
        Log::Write("APP: grid " + self.GetScene().Name() + " " + std::to_string(width) + "x" +
                   std::to_string(height) + ": " + std::to_string(_items.size()) + " items, " +
                   std::to_string(grid.Columns()) + " columns, first picture at " + std::to_string(int(r.x)) +
                   "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) + "x" +
                   std::to_string(int(r.h)));
    }
}

void ThumbGrid::Update() {
    if (GetObject().size != _laidOutSize) Relayout();
}

} // namespace octopad::app
