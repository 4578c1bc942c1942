// On/off switches.
#include "engine/Toggle.h"

#include "engine/Image.h"

namespace octopad::engine {

// State and looks are updated before the listeners run, so they see the new value. The early
// return also stops a listener that sets the same value again from looping.
void Toggle::SetIsOn(bool aOn) {
    if (aOn == _isOn) return;
    _isOn = aOn;
    Refresh();
    onValueChanged.Invoke(aOn);
}

void Toggle::SetIsOnWithoutNotify(bool aOn) {
    _isOn = aOn;
    Refresh();
}

void Toggle::OnPointerDown(const PointerEvent&) {
    if (!interactable) return;
    ++_pressCount;
    Refresh();
}

void Toggle::OnPointerUp(const PointerEvent&) {
    // Counted down even if interactable was switched off mid-press; the guard covers releases
    // whose press was ignored.
    if (_pressCount > 0) --_pressCount;
    Refresh();
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (interactable) SetIsOn(!_isOn);
}

void Toggle::Refresh() {
    if (Object* g = graphic.Get()) g->SetActive(_isOn);
    if (Image* img = GetComponent<Image>()) {
        if (_isOn && onSprite) img->sprite = onSprite;
        if (!_isOn && offSprite) img->sprite = offSprite;
        img->transitionTint = (_pressCount > 0 && interactable) ? pressedTint : Color::White();
    }
}

} // namespace octopad::engine
