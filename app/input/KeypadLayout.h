// The keypads as data: which scene object is which GameButton, what it shows, and where it
// sits inside its button group (design units: each group is a 240 x 240 square, the start /
// select row is a 240 x 60 strip and the function row 240 x 40; the play layout scales each group to its
// place). Drawing and input live in the keypad components; this is only the table.
#pragma once

#include "app/input/DragPad.h"
#include "app/input/GameButton.h"

#include <span>
#include <string_view>
#include <vector>

namespace octopad::app {

class KeypadLayout {
  public:
    enum class Group { Direction, Action, StartSelect, Function };
    enum class Shape { Round, Pill, Arrow };

    struct Key {
        std::string_view name; // scene object name
        GameButton button;
        std::string_view label;
        Group group;
        float x, y, w, h; // inside the group, design units, y down
        Shape shape;
    };

    static constexpr float GROUP_SIZE = 240.0f;
    static constexpr float STRIP_H = 60.0f;    // start / select
    static constexpr float FUNCTION_H = 40.0f; // the function buttons' strip

    // The keypad with four direction buttons and one function button (the save slots).
    static std::span<const Key> Keypad1();
    // The keypad with the drag pad and three function buttons.
    static std::span<const Key> Keypad2();
    // The drag pad object of the second keypad (group Direction, the whole square).
    static constexpr std::string_view DRAG_PAD_NAME = "DragButtonLeft";
    // The buttons a drag direction holds, in press order (diagonals: vertical first).
    static std::vector<GameButton> ButtonsOf(DragDirect aDirect);
    // The key of a table with the given object name, or null.
    static const Key* Find(std::span<const Key> aKeys, std::string_view aName);
};

} // namespace octopad::app
