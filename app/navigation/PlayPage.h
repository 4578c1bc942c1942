// Page of the play screen: the game's name, or the full path of a snapshot file to load.
#pragma once

#include "app/navigation/Page.h"

namespace octopad::app {

class PlayPage : public Page {
  public:
    explicit PlayPage(std::string aGameName) : Page(SceneId::MAIN_SCENE), _gameName(std::move(aGameName)) {}
    const std::string& BuiltInGames() const { return _gameName; }

  private:
    std::string _gameName;
};

} // namespace octopad::app
