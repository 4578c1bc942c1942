// What each GameButton means to the machine: the joypad button it holds (Joypad's
// numbering), whether it is a turbo button, or which screen a function button opens.
#pragma once

#include "app/input/GameButton.h"

namespace octopad::app {

class GameButtonMap {
  public:
    // Joypad button numbers as the machine's Joypad numbers them.
    static constexpr int BUTTON_A = 0, BUTTON_B = 1, BUTTON_SELECT = 2, BUTTON_START = 3, BUTTON_UP = 4,
                         BUTTON_DOWN = 5, BUTTON_LEFT = 6, BUTTON_RIGHT = 7;

    // The joypad button a GameButton holds, or -1 (None and the function buttons).
    static int JoypadButton(GameButton aButton);
    // ActionAA / ActionBB.
    static bool IsTurbo(GameButton aButton);
    // The app's own buttons: Func1..Func3, Pause, FastForward, Screenshot, Rewind.
    static bool IsFunction(GameButton aButton);
    // The plain button whose turbo state a turbo button keeps (ActionAA -> ActionA), else aButton.
    static GameButton TurboBase(GameButton aButton);
};

} // namespace octopad::app
