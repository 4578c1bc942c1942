// The first scene's script: reads the stored settings and opens the game list alone.
#pragma once

#include "engine/Component.h"

namespace octopad::app {

class StartScreen : public engine::Component {
  public:
    void Start() override;
};

} // namespace octopad::app
