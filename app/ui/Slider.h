// A horizontal slider of whole values from 0 to a maximum in steps: a track, its filled part and a
// knob. A press or a drag on it (mouse or finger) moves the knob to the step nearest the pointer;
// Left and Right keys move it a step when the owner passes them on (Step). Listeners hear every
// change of value, not the same value twice.
#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

namespace octopad::app {

class Slider : public engine::Component {
  public:
    engine::Event<int> onValueChanged;

    // Builds the track, fill and knob under aObject and adds the slider.
    static Slider& Build(engine::Object& aObject, int aMax, int aStep);

    int Value() const { return _value; }
    void SetValue(int aValue);              // notifies when it changes
    void SetValueWithoutNotify(int aValue); // never notifies
    void Step(int aSteps) { SetValue(_value + aSteps * _step); }
    int Max() const { return _max; }
    int StepSize() const { return _step; }
    // Places the parts for the object's current size.
    void Layout();

    unsigned HandledPointerEvents() const override { return engine::kPointerDown | engine::kPointerDrag; }
    void OnPointerDown(const engine::PointerEvent& aEvent) override;
    void OnDrag(const engine::PointerEvent& aEvent) override;
    void Update() override;

  private:
    int Snap(int aValue) const;
    void FromScreen(float aScreenX);
    int _max = 100;
    int _step = 5;
    int _value = 0;
    engine::Vec2 _laidOut{-1, -1};
    int _laidOutValue = -1;
};

} // namespace octopad::app
