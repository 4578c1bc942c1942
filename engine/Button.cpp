// Buttons: click listeners and pressed/disabled looks.
#include "engine/Button.h"

#include "engine/Image.h"

namespace octopad::engine {

// Turns pointer events into a press count and listener calls, then derives the look of an Image
// from that state. Refresh also runs every frame, so a tint changed by other code shows without a
// pointer event.
Image* Button::Target() const {
    if (Object* t = targetGraphic.Get()) return t->GetComponent<Image>();
    return GetComponent<Image>();
}

void Button::SetInteractable(bool aInteractable) {
    _interactable = aInteractable;
    // Forgets held pointers, so a button enabled again under a resting finger doesn't look
    // pressed; OnPointerUp ignores the late release.
    if (!aInteractable) _pressCount = 0;
    Refresh();
}

void Button::Click() {
    if (_interactable && IsActiveAndEnabled()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (!_interactable) return;
    ++_pressCount;
    Refresh();
}

void Button::OnPointerUp(const PointerEvent&) {
    if (_pressCount > 0) --_pressCount;
    Refresh();
}

void Button::OnPointerClick(const PointerEvent&) {
    if (_interactable) onClick.Invoke();
}

void Button::OnPointerContext(const PointerEvent&) {
    if (_interactable) onContext.Invoke();
}

void Button::Refresh() {
    Image* img = Target();
    if (!img) return;
    const bool pressed = _interactable && IsPressed();
    img->transitionTint = !_interactable ? disabledTint : (pressed ? pressedTint : normalTint);
    // Swaps only on a change: a second save while pressed would store pressedSprite as the normal
    // sprite.
    if (pressedSprite && pressed != _showingPressed) {
        if (pressed) {
            _normalSprite = img->sprite;
            img->sprite = pressedSprite;
        } else {
            img->sprite = _normalSprite;
        }
        _showingPressed = pressed;
    }
}

} // namespace octopad::engine
