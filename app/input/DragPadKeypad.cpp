/*
 * Builds a keypad whose directions come from a drag pad and translates each reported direction
 * into presses and releases of direction buttons. Build lays out the plain keys and the pad; Start
 * finds the pad by name and connects its two events to OnDragLeft and OnRevertDragLeft. Both use
 * the same ButtonsOf table, so a revert releases exactly the buttons its direction pressed.
 */
#include "app/input/DragPadKeypad.h"

#include "app/input/DragPadControl.h"
#include "app/ui/ObjectSearch.h"
#include "engine/Object.h"

namespace octopad::app {

DragPadKeypad& DragPadKeypad::Build(engine::Object& aKeypad) {
    BuildKeys(aKeypad, KeypadLayout::Keypad2());
    engine::Object& group = aKeypad.AddChild("DirectionGroup");
    group.SetRect(0, 0, KeypadLayout::GROUP_SIZE, KeypadLayout::GROUP_SIZE);
    engine::Object& pad = group.AddChild(std::string(KeypadLayout::DRAG_PAD_NAME));
    pad.pivot = {0.5f, 0.5f};
    pad.SetRect(0, 0, KeypadLayout::GROUP_SIZE, KeypadLayout::GROUP_SIZE);
    DragPadControl::Build(pad);
    return aKeypad.AddComponent<DragPadKeypad>();
}

engine::Object* DragPadKeypad::FindButton(const std::string& aName) const {
    return ObjectSearch::FindDeepChild(&GetObject(), aName);
}

void DragPadKeypad::Start() {
    _dragLeftObject = ObjectSearch::FindDeepChild(&GetObject(), std::string(KeypadLayout::DRAG_PAD_NAME));
    if (_dragLeftObject != nullptr) {
        _dragLeft = _dragLeftObject->GetComponent<DragPadControl>();
        if (_dragLeft != nullptr) {
            _dragLeft->DragEvent() = [this](DragDirect d) { OnDragLeft(d); };
            _dragLeft->RevertDragEvent() = [this](DragDirect d) { OnRevertDragLeft(d); };
        }
    }
    ButtonKeypad::Start();
}

void DragPadKeypad::OnDragLeft(DragDirect aDirect) {
    // Going from Up to UpRight, the revert first releases Up, then this presses Up and Right. None
    // maps to no buttons, so it presses nothing.
    for (GameButton button : KeypadLayout::ButtonsOf(aDirect))
        OnKeyPressed(button);
}

void DragPadKeypad::OnRevertDragLeft(DragDirect aDirect) {
    for (GameButton button : KeypadLayout::ButtonsOf(aDirect))
        OnKeyReleased(button);
}

void DragPadKeypad::ReleaseAll() {
    // The pad recentres and reports None (its revert releases the direction), then the rest.
    if (_dragLeft != nullptr) _dragLeft->Release();
    // When Start found no pad, or has not run yet, this base call is all that happens.
    ButtonKeypad::ReleaseAll();
}

} // namespace octopad::app
