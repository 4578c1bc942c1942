// The first scene's script: reads the stored settings and opens the game list alone, or the
// play screen with a first game when one is given (a file named on the command line).
#pragma once

#include <string>

#include "engine/Component.h"

namespace octopad::app {

class Navigator;

class StartScreen : public engine::Component {
  public:
    explicit StartScreen(Navigator& aNavigator, std::string aFirstGame = "")
        : _navigator(aNavigator), _firstGame(std::move(aFirstGame)) {}
    void Start() override;

  private:
    Navigator& _navigator;
    std::string _firstGame;
};

} // namespace octopad::app
