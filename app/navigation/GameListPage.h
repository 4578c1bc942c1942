// Page of the game list.
#pragma once

#include "app/navigation/Page.h"

namespace octopad::app {

class GameListPage : public Page {
  public:
    GameListPage() : Page(SceneId::GAMELIST_SCENE) {}
};

} // namespace octopad::app
