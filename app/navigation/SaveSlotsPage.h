// Page of the save slot screen: saving allowed (opened from the play screen) or load only.
#pragma once

#include "app/navigation/Page.h"

namespace octopad::app {

class SaveSlotsPage : public Page {
  public:
    explicit SaveSlotsPage(bool aCanSave) : Page(SceneId::SAVELOAD_SCENE), _canSave(aCanSave) {}
    bool CanSave() const { return _canSave; }

  private:
    bool _canSave;
};

} // namespace octopad::app
