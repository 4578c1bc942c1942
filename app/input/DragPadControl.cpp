/*
 * Wires pointer events on the pad to the direction logic in DragPad and shows its answer by moving
 * the knob. Build creates the knob as the pad's first child and adds the script; Start finds that
 * child again by index and registers the trigger entries. A press claims the pad for one pointer
 * id, later drags and the release count only for that id, and each position passes through
 * ToParent and OnButtonDrag. Release undoes the claim and can also be called from outside without
 * a pointer event.
 */
#include "app/input/DragPadControl.h"

#include "app/ui/PixelArt.h"
#include "app/ui/Widgets.h"
#include "engine/Button.h"
#include "engine/EventTrigger.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/PointerEvent.h"

namespace octopad::app {

namespace {
constexpr float KNOB_SIZE = 96.0f; // design units of the 240-unit pad
}

DragPadControl& DragPadControl::Build(engine::Object& aPad) {
    auto& base = aPad.AddComponent<engine::Image>(Widgets::SpriteOf(PixelArt::DragPadBase()));
    (void)base;
    aPad.pivot = {0.5f, 0.5f};
    engine::Object& knob = aPad.AddChild("Knob");
    knob.pivot = {0.5f, 0.5f};
    knob.size = {KNOB_SIZE, KNOB_SIZE};
    knob.localPosition = {0, 0};
    auto& knobImage = knob.AddComponent<engine::Image>(Widgets::SpriteOf(PixelArt::DragKnob(false)));
    knobImage.raycastTarget = false; // touches on the knob belong to the pad
    knob.AddComponent<engine::Button>();
    aPad.AddComponent<engine::EventTrigger>();
    auto& script = aPad.AddComponent<DragPadControl>();
    // The knob's first sprite doubles as the released look, which Release puts back.
    script.ButtonUpSprite = knobImage.sprite;
    script.ButtonDownSprite = Widgets::SpriteOf(PixelArt::DragKnob(true));
    return script;
}

void DragPadControl::Start() {
    engine::Object& pad = GetObject();
    if (pad.ChildCount() > 0) {
        _coreButton = pad.Child(0).GetComponent<engine::Button>();
        _coreImage = pad.Child(0).GetComponent<engine::Image>();
    }
    auto* trigger = pad.GetComponent<engine::EventTrigger>();
    if (trigger == nullptr) trigger = &pad.AddComponent<engine::EventTrigger>();
    // The entries capture this, so the component must outlive every event the trigger delivers.
    trigger->AddEntry(engine::EventTriggerType::PointerUp, [this](const engine::PointerEvent& e) {
        if (e.pointerId == _pointer) Release();
    });
    trigger->AddEntry(engine::EventTriggerType::PointerDown, [this](const engine::PointerEvent& e) {
        if (_isDragging) return; // one finger drives the pad
        _isDragging = true;
        _pointer = e.pointerId;
        if (_coreImage != nullptr && ButtonDownSprite) _coreImage->sprite = ButtonDownSprite;
        OnButtonDrag(ToParent(e));
    });
    trigger->AddEntry(engine::EventTriggerType::Drag, [this](const engine::PointerEvent& e) {
        if (_isDragging && e.pointerId == _pointer) OnButtonDrag(ToParent(e));
    });
}

engine::Vec2 DragPadControl::ToParent(const engine::PointerEvent& aEvent) const {
    const engine::Object* parent = GetObject().Parent();
    return parent != nullptr ? parent->ScreenToLocal(aEvent.position) : aEvent.position;
}

void DragPadControl::OnButtonDrag(engine::Vec2 aNewPos) {
    // The centre of the pad's rectangle in its parent's units, where the pointer now is.
    _originPos = GetObject().CenterInParent();
    // A pointer 40 units right of the centre and 40 above it gives d = (40, -40), passed on as
    // (40, 40), which is up-right. The knob offset comes back as about (56.57, 56.57) with y up,
    // so its y is negated again for localPosition.
    const engine::Vec2 d = aNewPos - _originPos;
    // Parent units grow downwards; the direction math has y pointing up.
    const DragPad::Offset knob = _pad.OnButtonDrag(d.x, -d.y);
    if (GetObject().ChildCount() > 0) GetObject().Child(0).localPosition = {knob.x, -knob.y};
}

void DragPadControl::Release() {
    _isDragging = false;
    _pointer = -2;
    if (_coreImage != nullptr && ButtonUpSprite) _coreImage->sprite = ButtonUpSprite;
    if (GetObject().ChildCount() > 0) GetObject().Child(0).localPosition = {0, 0};
    // Reported last, so a handler that runs during the revert already finds IsDragging false and
    // the knob at home.
    _pad.OnRelease();
}

} // namespace octopad::app
