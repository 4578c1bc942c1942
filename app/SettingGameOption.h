// Page of the settings screen.
#pragma once

#include "app/SceneOptionBase.h"

namespace octopad::app {

class SettingGameOption : public SceneOptionBase {
  public:
    SettingGameOption() : SceneOptionBase(SceneId::SETTING_SCENE) {}
};

} // namespace octopad::app
