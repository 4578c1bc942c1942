/*
 * Turns pointer positions into stepped whole values and places the three parts to match. Pointer
 * events go through FromScreen to SetValue, which snaps, lays out and notifies; a silent change
 * only stores the value, and the next Update notices it and lays out. Layout finds the parts by
 * the child names given in Build, so the names must agree.
 */
#include "app/ui/Slider.h"

#include "app/ui/Theme.h"
#include "app/ui/Widgets.h"
#include "engine/Image.h"
#include "engine/Object.h"

#include <algorithm>
#include <cmath>

namespace octopad::app {

Slider& Slider::Build(engine::Object& aObject, int aMax, int aStep) {
    engine::Object& track = aObject.AddChild("Track");
    Widgets::Panel(track, Theme::OUTLINE).raycastTarget = false;
    engine::Object& fill = aObject.AddChild("Fill");
    Widgets::Panel(fill, Theme::SECOND).raycastTarget = false;
    engine::Object& knob = aObject.AddChild("Knob");
    Widgets::PillPicture(knob, Theme::TEXT, Theme::TEXT_DIM).raycastTarget = false;
    Slider& slider = aObject.AddComponent<Slider>();
    slider._max = std::max(aMax, 1);
    // The maximum is fixed first, as it bounds the step; both end up at least 1, so later
    // divisions by them are sound.
    slider._step = std::clamp(aStep, 1, slider._max);
    return slider;
}

int Slider::Snap(int aValue) const {
    const int clamped = std::clamp(aValue, 0, _max);
    // Rounds to the nearest step: with step 5, 42 gives 40 and 43 gives 45. The min matters when
    // rounding passes the end: maximum 100 with step 40 would give 120.
    return std::min((clamped + _step / 2) / _step * _step, _max);
}

void Slider::SetValueWithoutNotify(int aValue) {
    _value = Snap(aValue);
}

void Slider::SetValue(int aValue) {
    const int value = Snap(aValue);
    // Compares snapped values, so a drag within one step stays silent.
    if (value == _value) return;
    _value = value;
    Layout();
    onValueChanged.Invoke(_value);
}

void Slider::FromScreen(float aScreenX) {
    const engine::Rect box = GetObject().ScreenRect();
    const float knobW = box.h; // the knob is as wide as the slider is high
    const float usable = std::max(box.w - knobW, 1.0f);
    // The knob's centre travels from half a knob inside the left edge to half a knob inside the
    // right one. For a 220 x 20 box, a pointer 110 from the left gives 90 / 200... plus the half
    // knob removed, (110 - 10) / 200 = 0.5.
    const float share = std::clamp((aScreenX - box.x - knobW / 2) / usable, 0.0f, 1.0f);
    SetValue(int(std::lround(share * float(_max))));
}

void Slider::OnPointerDown(const engine::PointerEvent& aEvent) {
    FromScreen(aEvent.position.x);
}

void Slider::OnDrag(const engine::PointerEvent& aEvent) {
    FromScreen(aEvent.position.x);
}

void Slider::Update() {
    if (GetObject().size != _laidOut || _value != _laidOutValue) Layout();
}

void Slider::Layout() {
    engine::Object& self = GetObject();
    _laidOut = self.size;
    _laidOutValue = _value;
    const float w = std::max(self.size.x, 1.0f), h = std::max(self.size.y, 1.0f);
    const float knobW = h;
    const float trackH = std::max(std::floor(h / 5.0f), 2.0f);
    // The inverse of FromScreen, so the knob lands under the pointer, apart from snapping.
    const float x = knobW / 2 + (w - knobW) * float(_value) / float(_max);
    if (engine::Object* track = self.FindChild("Track"))
        track->SetRect(knobW / 2, std::floor((h - trackH) / 2), std::max(w - knobW, 1.0f), trackH);
    if (engine::Object* fill = self.FindChild("Fill"))
        fill->SetRect(knobW / 2, std::floor((h - trackH) / 2), std::max(x - knobW / 2, 1.0f), trackH);
    if (engine::Object* knob = self.FindChild("Knob")) {
        knob->SetRect(std::round(x - knobW / 2), 0, knobW, h);
        if (auto* image = knob->GetComponent<engine::Image>())
            image->sliceScale = std::max(std::floor(h / 16.0f), 1.0f);
        knob->SetActive(true);
    }
    // The fill is kept at least one unit wide above, so at zero it has to be hidden.
    if (engine::Object* fill = self.FindChild("Fill")) fill->SetActive(_value > 0);
}

} // namespace octopad::app
