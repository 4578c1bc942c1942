// Runs a function on every fixed tick from an object that stays active: the play screen's
// tasks and picture upload go on while its own canvas is hidden behind a menu.
#pragma once

#include "engine/Component.h"

#include <functional>

namespace octopad::app {

class TickRelay : public engine::Component {
  public:
    std::function<void()> fixed;
    void FixedUpdate() override {
        if (fixed) fixed();
    }
    void OnDestroy() override { fixed = nullptr; }
};

} // namespace octopad::app
