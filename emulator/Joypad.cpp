// One joypad's button states.
#include "emulator/Joypad.h"

namespace octopad {

Joypad::Joypad() {
    for (auto& s : state)
        s.store(RELEASED, std::memory_order_relaxed);
}

void Joypad::buttonDown(int32_t key) {
    if (key < 0 || key >= BUTTON_COUNT) return;
    if (state[key].load(std::memory_order_relaxed) == PRESSED && _press[key].load() == SEEN) return; // held
    // The state before the press's mark: a read that sees the mark sees the button down.
    _readSincePress[key].store(false, std::memory_order_release);
    state[key].store(PRESSED, std::memory_order_release);
    _press[key].store(UNSEEN, std::memory_order_release);
}

void Joypad::buttonUp(int32_t key) {
    if (key < 0 || key >= BUTTON_COUNT) return;
    int32_t unseen = UNSEEN;
    // A press no frame has read yet stays down until one has (endFrame lets it go).
    if (_press[key].compare_exchange_strong(unseen, RELEASE_DUE)) return;
    if (unseen == RELEASE_DUE) return;
    state[key].store(RELEASED, std::memory_order_relaxed);
}

void Joypad::endFrame() {
    for (int32_t key = 0; key < BUTTON_COUNT; ++key) {
        if (_press[key].load(std::memory_order_acquire) == SEEN) continue;
        if (!_readSincePress[key].load(std::memory_order_acquire)) continue;
        if (_press[key].exchange(SEEN) == RELEASE_DUE) state[key].store(RELEASED, std::memory_order_relaxed);
    }
}

void Joypad::releaseAll() {
    for (int32_t key = 0; key < BUTTON_COUNT; ++key) {
        _press[key].store(SEEN);
        state[key].store(RELEASED, std::memory_order_relaxed);
    }
}

} // namespace octopad
