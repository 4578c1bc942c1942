// One joypad's button states.
#include "emulator/Joypad.h"

namespace octopad {

Joypad::Joypad() {
    for (auto& s : state)
        s.store(RELEASED, std::memory_order_relaxed);
}

void Joypad::buttonDown(int32_t key) {
    if (key < 0 || key >= BUTTON_COUNT) return;
    state[key].store(PRESSED, std::memory_order_relaxed);
}

void Joypad::buttonUp(int32_t key) {
    if (key < 0 || key >= BUTTON_COUNT) return;
    state[key].store(RELEASED, std::memory_order_relaxed);
}

} // namespace octopad
