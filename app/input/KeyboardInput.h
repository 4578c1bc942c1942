// Keyboard and game-controller keys of the play screen: which player's button (or which of
// the app's keys) each key holds, by the keyboard's bindings and each controller's own, the
// keys held now (so a repeat or a second device does not press twice), and releasing all of
// them at once when the play screen is hidden, backgrounded or destroyed. A key keeps the
// button it pressed until it is released, even when the bindings change in between.
#pragma once

#include "app/input/GameButton.h"
#include "app/input/InputBindings.h"
#include "engine/KeyEvent.h"

#include <functional>
#include <map>
#include <utility>

namespace octopad::app {

class KeyboardInput {
  public:
    // aPlayer: 0 or 1 for joypad 1 or 2; the app's keys come with player 0.
    using Sink = std::function<void(int aPlayer, GameButton, bool aPressed)>;

    // Bindings of the keyboard; defaults until set.
    void SetKeyboard(InputBindings aBindings);
    // Bindings of a controller and the joypad it plays (0 or 1; -1: none, only the app's keys
    // work). A controller never set plays joypad 1 with the default bindings.
    void SetController(int aDevice, int aPlayer, InputBindings aBindings);
    bool HasController(int aDevice) const { return _controllers.contains(aDevice); }
    void ForgetControllers() { _controllers.clear(); }

    // The player and button of a key of a device (button None for keys that mean nothing here).
    std::pair<int, GameButton> ButtonOf(int aDevice, engine::Key aKey) const;
    // Turns a key event into a press or release for aSink; false when the key means nothing here.
    bool OnKey(const engine::KeyEvent& aEvent, const Sink& aSink);
    // Releases every held key through aSink, but the app's keys (which act when released).
    void ReleaseAll(const Sink& aSink);
    size_t HeldCount() const { return _held.size(); }

  private:
    struct Controller {
        int player = 0;
        InputBindings bindings{InputBindings::Device::Controller};
    };
    InputBindings _keyboard{InputBindings::Device::Keyboard};
    std::map<int, Controller> _controllers;
    std::map<std::pair<int, engine::Key>, std::pair<int, GameButton>> _held; // (device, key) -> button
};

} // namespace octopad::app
