// The keypad with the drag pad: A, B, their turbo buttons, Start, Select and the three
// function buttons as buttons, and the drag pad "DragButtonLeft" for the directions (a
// direction holds its one or two direction buttons until the pad reports it given up).
#pragma once

#include "app/input/ButtonKeypad.h"
#include "app/input/DragPad.h"

namespace octopad::app {

class DragPadControl;

class DragPadKeypad : public ButtonKeypad {
  public:
    static DragPadKeypad& Build(engine::Object& aKeypad);

    void Start() override;
    void OnDragLeft(DragDirect aDirect);
    void OnRevertDragLeft(DragDirect aDirect);
    void ReleaseAll() override;
    DragPadControl* DragPadScript() const { return _dragLeft; }

  protected:
    std::span<const KeypadLayout::Key> Keys() const override { return KeypadLayout::Keypad2(); }
    // This keypad's buttons are found below its own object.
    engine::Object* FindButton(const std::string& aName) const override;

  private:
    engine::Object* _dragLeftObject = nullptr;
    DragPadControl* _dragLeft = nullptr;
};

} // namespace octopad::app
