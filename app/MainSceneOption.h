// Page of the play screen: the game's name, or the full path of a snapshot file to load.
#pragma once

#include "app/SceneOptionBase.h"

namespace octopad::app {

class MainSceneOption : public SceneOptionBase {
  public:
    explicit MainSceneOption(std::string aGameName)
        : SceneOptionBase(SceneId::MAIN_SCENE), _gameName(std::move(aGameName)) {}
    const std::string& GameName() const { return _gameName; }

  private:
    std::string _gameName;
};

} // namespace octopad::app
