// Page of the ADD GAMES screen (the folder browser).
#pragma once

#include "app/navigation/Page.h"

namespace octopad::app {

class AddGamesPage : public Page {
  public:
    AddGamesPage() : Page(SceneId::ADDGAMES_SCENE) {}
};

} // namespace octopad::app
