// One joypad: the state of its eight buttons, 0x40 released or 0x41 pressed (bit 6 is the open
// bus bit the console reads back). Buttons may be pressed from another thread than the one that
// runs frames: each state is an atomic store, seen by the next joypad read.
//
// No tap is lost: a press stays down until the end of the first frame in which the game read
// the button after it; a release that comes sooner (a tap shorter than a frame, or one while the
// game reads no joypad) takes effect then. endFrame() is the frame boundary.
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
    // The game's read of a button (marks a new press as seen by this frame).
    int32_t read(int32_t key) const {
        const int32_t k = key & 7;
        if (_press[k].load(std::memory_order_acquire) != SEEN)
            _readSincePress[k].store(true, std::memory_order_release);
        return state[k].load(std::memory_order_acquire);
    }
    // The buttons pressed now, bit n for button n.
    uint8_t heldBits() const {
        uint8_t bits = 0;
        for (int32_t k = 0; k < BUTTON_COUNT; ++k)
            if (state[k].load(std::memory_order_acquire) == PRESSED) bits |= static_cast<uint8_t>(1 << k);
        return bits;
    }
    // The end of a frame: presses the game read become ordinary ones, and a release held back
    // for such a press takes effect.
    void endFrame();
    // Lets go of every button at once, taps not yet read too (the player left the game).
    void releaseAll();

  private:
    // A press's progress: SEEN (or no press), UNSEEN (down, not yet read in a whole frame),
    // RELEASE_DUE (as UNSEEN, and already let go).
    enum : int32_t { SEEN = 0, UNSEEN = 1, RELEASE_DUE = 2 };
    std::array<std::atomic<int32_t>, BUTTON_COUNT> _press{};
    mutable std::array<std::atomic<bool>, BUTTON_COUNT> _readSincePress{};
};

} // namespace octopad
