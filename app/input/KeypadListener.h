// Receiver of keypad events (the play screen). OnRepeated arrives on the keypad's repeat
// timer thread; the other two on the main thread.
#pragma once

#include "app/input/GameButton.h"

namespace octopad::app {

class KeypadListener {
  public:
    virtual ~KeypadListener() = default;
    virtual void OnPressed(GameButton aButton) = 0;
    virtual void OnRepeated(GameButton aButton) = 0;
    virtual void OnReleased(GameButton aButton) = 0;
};

} // namespace octopad::app
