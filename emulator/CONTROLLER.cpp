// One joypad's button states.
#include "emulator/CONTROLLER.h"

namespace octopad {

// Keeps one atomic state per button, released at construction and overwritten by buttonDown and
// buttonUp.
CONTROLLER::CONTROLLER() {
    for (auto& s : state)
        s.store(RELEASED, std::memory_order_relaxed);
}

void CONTROLLER::buttonDown(int32_t key) {
    // Keeps a bad key from indexing outside the array.
    if (key < 0 || key >= BUTTON_COUNT) return;
    state[key].store(PRESSED, std::memory_order_relaxed);
}

void CONTROLLER::buttonUp(int32_t key) {
    if (key < 0 || key >= BUTTON_COUNT) return;
    state[key].store(RELEASED, std::memory_order_relaxed);
}

} // namespace octopad
