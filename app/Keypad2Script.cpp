/*
 * Builds the keypad that steers with a drag pad and turns the pad's directions into button presses
 * and releases. Build creates the pad under a fixed name, and Start finds it by that name and
 * hooks its two events.
 */
#include "app/Keypad2Script.h"

#include "app/DragButtonScript.h"
#include "app/HierarchyExtension.h"
#include "engine/Object.h"

namespace octopad::app {

Keypad2Script& Keypad2Script::Build(engine::Object& aKeypad) {
    BuildKeys(aKeypad, KeypadLayout::Keypad2());
    engine::Object& group = aKeypad.AddChild("DirectionGroup");
    group.SetRect(0, 0, KeypadLayout::GROUP_SIZE, KeypadLayout::GROUP_SIZE);
    engine::Object& pad = group.AddChild(std::string(KeypadLayout::DRAG_PAD_NAME));
    pad.pivot = {0.5f, 0.5f};
    pad.SetRect(0, 0, KeypadLayout::GROUP_SIZE, KeypadLayout::GROUP_SIZE);
    DragButtonScript::Build(pad);
    // Added last, so the keys and the pad exist when the script starts.
    return aKeypad.AddComponent<Keypad2Script>();
}

engine::Object* Keypad2Script::FindButton(const std::string& aName) const {
    return HierarchyExtension::FindDeepChild(&GetObject(), aName);
}

void Keypad2Script::Start() {
    _dragLeftObject = HierarchyExtension::FindDeepChild(&GetObject(), std::string(KeypadLayout::DRAG_PAD_NAME));
    // Without the pad or its script no drag event is hooked, and the base class still starts.
    if (_dragLeftObject != nullptr) {
        _dragLeft = _dragLeftObject->GetComponent<DragButtonScript>();
        if (_dragLeft != nullptr) {
            _dragLeft->DragEvent() = [this](DragDirect d) { OnDragLeft(d); };
            _dragLeft->RevertDragEvent() = [this](DragDirect d) { OnRevertDragLeft(d); };
        }
    }
    Keypad1Script::Start();
}

void Keypad2Script::OnDragLeft(DragDirect aDirect) {
    // Presses each button that ButtonsOf gives for the direction; the revert handler releases the
    // same set.
    for (GameButton button : KeypadLayout::ButtonsOf(aDirect)) OnKeyPressed(button);
}

void Keypad2Script::OnRevertDragLeft(DragDirect aDirect) {
    for (GameButton button : KeypadLayout::ButtonsOf(aDirect)) OnKeyReleased(button);
}

void Keypad2Script::ReleaseAll() {
    // The pad recentres and reports None (its revert releases the direction), then the rest.
    if (_dragLeft != nullptr) _dragLeft->Release();
    Keypad1Script::ReleaseAll();
}

} // namespace octopad::app
