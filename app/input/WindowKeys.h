// The window's own keys on every screen: F11 and Alt+Enter switch desktop fullscreen on and off
// and keep the choice for the next start (the settings' FULLSCREEN). Every screen's canvas has
// one; only the one of the scene on top acts, so a stacked screen does not switch twice. The play
// screen and the dialogs let an Enter with Alt held pass (it never presses Start).
#pragma once

#include "engine/Component.h"

namespace octopad::app {

class WindowKeys : public engine::Component {
  public:
    // True for the keys that switch fullscreen (F11; Enter with an Alt key held).
    static bool IsFullscreenKey(const engine::KeyEvent& aEvent);
    void OnKey(const engine::KeyEvent& aEvent) override;
};

} // namespace octopad::app
