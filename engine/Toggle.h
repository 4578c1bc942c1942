// An on/off switch: a click flips it and calls the change listeners with the new value.
// SetIsOnWithoutNotify sets it quietly (to show a stored setting). Shows its state by making
// `graphic` active when on, and/or by swapping its Image's sprite between offSprite and onSprite.
#pragma once

#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Sprite.h"

namespace octopad::engine {

class Image;

class Toggle : public Component {
  public:
    Event<bool> onValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool aOn);              // notifies when the value changes
    void SetIsOnWithoutNotify(bool aOn); // never notifies
    bool interactable = true;

    ObjectRef graphic;                 // shown while on
    std::shared_ptr<Sprite> onSprite;  // the Image's sprite while on (if set)
    std::shared_ptr<Sprite> offSprite; // ... and while off
    Color pressedTint{0.72f, 0.72f, 0.72f, 1.0f};

    unsigned HandledPointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
    void Start() override { Refresh(); }

  private:
    void Refresh();
    bool _isOn = false;
    int _pressCount = 0;
};

} // namespace octopad::engine
