/*
 * Resolves key events to a player and button through the bindings of the device they came from,
 * and passes presses and releases to a sink. OnKey records what each press resolved to in _held,
 * and the matching release is answered from that record instead of a new lookup. ReleaseAll
 * empties the same record when the screen has to let go of everything.
 */
#include "app/input/KeyboardInput.h"

#include "app/input/GameButtonMap.h"

namespace octopad::app {

void KeyboardInput::SetKeyboard(InputBindings aBindings) {
    _keyboard = std::move(aBindings);
}

void KeyboardInput::SetController(int aDevice, int aPlayer, InputBindings aBindings) {
    _controllers[aDevice] = Controller{aPlayer, std::move(aBindings)};
}

std::pair<int, GameButton> KeyboardInput::ButtonOf(int aDevice, engine::Key aKey) const {
    // Stands in for a controller without an entry of its own: player 0 with the default bindings.
    static const Controller kDefault;
    const bool keyboard = aDevice == engine::KeyEvent::kKeyboard;
    const auto it = _controllers.find(aDevice);
    const Controller& pad = it != _controllers.end() ? it->second : kDefault;
    const InputBindings& bindings = keyboard ? _keyboard : pad.bindings;
    const std::optional<size_t> index = bindings.IndexOf(aKey);
    if (!index) return {0, GameButton::None};
    const InputBindings::Entry& entry = bindings.EntryAt(*index);
    // Tested before the player, so the app's keys still work on a controller whose player is -1.
    if (GameButtonMap::IsFunction(entry.button)) return {0, entry.button};
    const int player = keyboard ? entry.player : pad.player;
    if (player < 0) return {0, GameButton::None};
    return {player, entry.button};
}

bool KeyboardInput::OnKey(const engine::KeyEvent& aEvent, const Sink& aSink) {
    const auto id = std::make_pair(aEvent.device, aEvent.key);
    if (aEvent.pressed) {
        const auto [player, button] = ButtonOf(aEvent.device, aEvent.key);
        if (button == GameButton::None) return false;
        // Reports the key as handled without pressing again.
        if (aEvent.repeat || _held.contains(id)) return true;
        _held[id] = {player, button};
        aSink(player, button, true);
        return true;
    }
    auto it = _held.find(id);
    // A key pressed before the screen showed: not ours to release.
    if (it == _held.end()) return ButtonOf(aEvent.device, aEvent.key).second != GameButton::None;
    const auto [player, button] = it->second;
    // Player and button were copied out above, so they survive the erase. Erasing before the sink
    // runs means a ReleaseAll called from inside it cannot release this key a second time.
    _held.erase(it);
    aSink(player, button, false);
    return true;
}

void KeyboardInput::ReleaseAll(const Sink& aSink) {
    // Taken out first, so the sink may call back into this object without disturbing the loop.
    auto held = std::move(_held);
    _held.clear();
    for (const auto& [id, press] : held) {
        if (!GameButtonMap::IsFunction(press.second)) aSink(press.first, press.second, false);
    }
}

} // namespace octopad::app
