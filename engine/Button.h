// A button: a press and release on it (the same pointer, released over it) calls the click
// listeners. While pressed it tints its target picture (the Image on its object unless set)
// and may swap to a pressed sprite; a non-interactable button shows the disabled tint and
// swallows pointers without clicking. While onContext has listeners, a right click or a long
// press on the button calls them instead (a long press then releases without a click).
#pragma once

#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Sprite.h"

namespace octopad::engine {

class Image;

class Button : public Component {
  public:
    Event<> onClick;
    Event<> onContext;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool aInteractable);
    bool IsPressed() const { return _pressCount > 0; }

    Color normalTint = Color::White();
    Color pressedTint{0.72f, 0.72f, 0.72f, 1.0f};
    Color disabledTint{0.55f, 0.55f, 0.55f, 0.6f};
    std::shared_ptr<Sprite> pressedSprite; // shown instead of the picture's sprite while pressed
    ObjectRef targetGraphic;               // object whose Image shows the state (default: own)

    // Presses the button from code as a user would (for keyboard shortcuts): click listeners run.
    void Click();

    unsigned HandledPointerEvents() const override {
        return kPointerDown | kPointerUp | kPointerClick |
               (onContext.ListenerCount() > 0 ? kPointerContext : 0u);
    }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void OnPointerContext(const PointerEvent&) override;
    void Update() override { Refresh(); }
    void Start() override { Refresh(); }

  private:
    Image* Target() const;
    void Refresh();
    bool _interactable = true;
    int _pressCount = 0; // pointers holding it (several fingers may)
    std::shared_ptr<Sprite> _normalSprite;
    bool _showingPressed = false;
};

} // namespace octopad::engine
