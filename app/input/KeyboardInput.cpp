#include "app/input/KeyboardInput.h"

#include "app/input/GameButtonMap.h"

namespace octopad::app {

GameButton KeyboardInput::ButtonOf(engine::Key aKey) {
    using K = engine::Key;
    using B = GameButton;
    switch (aKey) {
    case K::Up:
    case K::PadUp: return B::Up;
    case K::Down:
    case K::PadDown: return B::Down;
    case K::Left:
    case K::PadLeft: return B::Left;
    case K::Right:
    case K::PadRight: return B::Right;
    case K::X: return B::ActionA;
    case K::Z: return B::ActionB;
    case K::S: return B::ActionAA;
    case K::A: return B::ActionBB;
    case K::Enter:
    case K::PadStart: return B::Start;
    case K::RightShift:
    case K::PadBack: return B::Select;
    case K::F1: return B::Func1;
    case K::F2: return B::Func2;
    case K::F3: return B::Func3;
    // Controller face buttons by their names; X and Y are the turbo A and B.
    case K::PadA: return B::ActionA;
    case K::PadB: return B::ActionB;
    case K::PadX: return B::ActionAA;
    case K::PadY: return B::ActionBB;
    default: return B::None;
    }
}

bool KeyboardInput::OnKey(const engine::KeyEvent& aEvent, const Sink& aSink) {
    const GameButton button = ButtonOf(aEvent.key);
    if (button == GameButton::None) return false;
    const auto id = std::make_pair(aEvent.device, aEvent.key);
    if (aEvent.pressed) {
        if (aEvent.repeat || _held.contains(id)) return true;
        _held[id] = button;
        aSink(button, true);
    } else {
        auto it = _held.find(id);
        if (it == _held.end()) return true; // pressed before the screen showed: not ours
        _held.erase(it);
        aSink(button, false);
    }
    return true;
}

void KeyboardInput::ReleaseAll(const Sink& aSink) {
    auto held = std::move(_held);
    _held.clear();
    for (const auto& [id, button] : held) {
        if (!GameButtonMap::IsFunction(button)) aSink(button, false);
    }
}

} // namespace octopad::app
