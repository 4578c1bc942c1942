// Page of the settings screen.
#pragma once

#include "app/navigation/Page.h"

namespace octopad::app {

class SettingsPage : public Page {
  public:
    SettingsPage() : Page(SceneId::SETTING_SCENE) {}
};

} // namespace octopad::app
