// The first scene's script: reads the stored settings and opens the game list alone.
#pragma once

#include "engine/Component.h"

namespace octopad::app {

class Navigator;

class StartScreen : public engine::Component {
  public:
    explicit StartScreen(Navigator& aNavigator) : _navigator(aNavigator) {}
    void Start() override;

  private:
    Navigator& _navigator;
};

} // namespace octopad::app
