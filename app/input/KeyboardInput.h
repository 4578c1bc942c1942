// Keyboard and game-controller keys of the play screen: which GameButton each key holds, the
// keys held now (so a repeat or a second device does not press twice), and releasing all of
// them at once when the play screen is hidden, backgrounded or destroyed.
#pragma once

#include "app/input/GameButton.h"
#include "engine/KeyEvent.h"

#include <functional>
#include <map>
#include <utility>

namespace octopad::app {

class KeyboardInput {
  public:
    using Sink = std::function<void(GameButton, bool aPressed)>;

    // The button of a key (None for keys the play screen does not use).
    static GameButton ButtonOf(engine::Key aKey);
    // Turns a key event into a press or release for aSink; false when the key means nothing here.
    bool OnKey(const engine::KeyEvent& aEvent, const Sink& aSink);
    // Releases every held key through aSink.
    void ReleaseAll(const Sink& aSink);
    size_t HeldCount() const { return _held.size(); }

  private:
    std::map<std::pair<int, engine::Key>, GameButton> _held; // (device, key) -> button
};

} // namespace octopad::app
