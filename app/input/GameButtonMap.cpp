/*
 * Classifies the on-screen buttons by plain switches and comparisons without any state, giving the
 * joypad number, turbo or function role and turbo base of each.
 */
#include "app/input/GameButtonMap.h"

namespace octopad::app {

int GameButtonMap::JoypadButton(GameButton aButton) {
    switch (aButton) {
    case GameButton::Up: return BUTTON_UP;
    case GameButton::Down: return BUTTON_DOWN;
    case GameButton::Left: return BUTTON_LEFT;
    case GameButton::Right: return BUTTON_RIGHT;
    // A turbo button shares the number of its plain button; IsTurbo is what tells the two apart.
    case GameButton::ActionA:
    case GameButton::ActionAA: return BUTTON_A;
    case GameButton::ActionB:
    case GameButton::ActionBB: return BUTTON_B;
    case GameButton::Start: return BUTTON_START;
    case GameButton::Select: return BUTTON_SELECT;
    default: return -1;
    }
}

bool GameButtonMap::IsTurbo(GameButton aButton) {
    return aButton == GameButton::ActionAA || aButton == GameButton::ActionBB;
}

bool GameButtonMap::IsFunction(GameButton aButton) {
    // Relies on the enum values running without a gap from Func1 (11) to Rewind (17). An app key
    // numbered outside that range would not count as a function button.
    return aButton >= GameButton::Func1 && aButton <= GameButton::Rewind;
}

GameButton GameButtonMap::TurboBase(GameButton aButton) {
    if (aButton == GameButton::ActionAA) return GameButton::ActionA;
    if (aButton == GameButton::ActionBB) return GameButton::ActionB;
    return aButton;
}

} // namespace octopad::app
