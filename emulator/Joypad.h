// One joypad: the state of its eight buttons, 0x40 released or 0x41 pressed (bit 6 is the open
// bus bit the console reads back). Buttons may be pressed from another thread than the one that
// runs frames: each state is an atomic store, seen by the next joypad read.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace octopad {

class Joypad {
  public:
    static constexpr int32_t BUTTON_A = 0;
    static constexpr int32_t BUTTON_B = 1;
    static constexpr int32_t BUTTON_SELECT = 2;
    static constexpr int32_t BUTTON_START = 3;
    static constexpr int32_t BUTTON_UP = 4;
    static constexpr int32_t BUTTON_DOWN = 5;
    static constexpr int32_t BUTTON_LEFT = 6;
    static constexpr int32_t BUTTON_RIGHT = 7;
    static constexpr int32_t BUTTON_COUNT = 8;
    static constexpr int32_t RELEASED = 0x40;
    static constexpr int32_t PRESSED = 0x41;

    Joypad();

    std::array<std::atomic<int32_t>, BUTTON_COUNT> state;

    void buttonDown(int32_t key); // a key outside 0..7 is ignored
    void buttonUp(int32_t key);   // a key outside 0..7 is ignored
    int32_t read(int32_t key) const { return state[key & 7].load(std::memory_order_relaxed); }
};

} // namespace octopad
