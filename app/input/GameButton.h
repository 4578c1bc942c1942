// The on-screen button identifiers of the keypads and the app's own keys, and what the play
// screen does with each.
// Plain data: no engine, no emulator.
#pragma once

#include <cstdint>

namespace octopad::app {

enum class GameButton : int32_t {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    ActionA = 5,
    ActionB = 6,
    ActionAA = 7, // turbo A
    ActionBB = 8, // turbo B
    Start = 9,
    Select = 10,
    Func1 = 11,       // game list
    Func2 = 12,       // settings
    Func3 = 13,       // save slots
    Pause = 14,       // leaves the game for the screen below it (Escape)
    FastForward = 15, // held or toggled (the settings' choice): the game runs faster
    Screenshot = 16,  // a PNG of the game picture
    Rewind = 17,      // held: the game runs backwards (when the settings keep its states)
};

constexpr int GAME_BUTTON_COUNT = 18;

} // namespace octopad::app
