// Page of the game list.
#pragma once

#include "app/SceneOptionBase.h"

namespace octopad::app {

class ListGameOption : public SceneOptionBase {
  public:
    ListGameOption() : SceneOptionBase(SceneId::GAMELIST_SCENE) {}
};

} // namespace octopad::app
