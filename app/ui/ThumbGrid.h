// The thumbnail grid of the game list and the save slot screen: a component on a clipping
// object that places its items with GridLayout (wrapping into as many rows as needed on any
// window shape), scrolls them (the engine's ScrollRect: drag or wheel) when the rows do not
// fit, and runs an item's action on a tap. Each item is a card: a picture kept
// in proportion, a caption under it, and a button over both whose press darkens the picture.
#pragma once

#include "engine/Component.h"
#include "engine/Vec2.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace octopad::engine {
class Button;
class Image;
class Label;
class ScrollRect;
class Sprite;
} // namespace octopad::engine

namespace octopad::app {

class ThumbGrid : public engine::Component {
  public:
    struct Item {
        engine::Object* object = nullptr; // the card (its own Image is the card's frame)
        engine::Image* picture = nullptr;
        engine::Label* caption = nullptr;
        engine::Button* button = nullptr; // on the card's child "Button"
    };

    // Adds a card in placement order; aOnTap may be empty (the card shows but does nothing).
    Item& AddItem(const std::string& aName, std::shared_ptr<engine::Sprite> aPicture,
                  const std::string& aCaption, std::function<void()> aOnTap);
    void Clear();
    std::vector<Item>& Items() { return _items; }
    // Enables or dims every card (a dimmed card ignores taps).
    void SetAllEnabled(bool aEnabled);
    // Lines of caption text under each card (1 unless set).
    void SetCaptionLines(int32_t aLines) { _captionLines = aLines; }
    float Scroll() const;
    void ScrollBy(float aDelta);
    // Scrolls the least amount that shows the whole card of aItem.
    void Reveal(const engine::Object& aItem);
    // Places the cards for the object's current size (also done when the size changes).
    void Relayout();

    void Awake() override;
    void Update() override;

  private:
    engine::Object* _content = nullptr;
    std::vector<Item> _items;
    engine::ScrollRect* _scrollRect = nullptr;
    engine::Vec2 _laidOutSize{-1, -1};
    int32_t _captionLines = 1;
};

} // namespace octopad::app
