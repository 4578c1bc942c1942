// Page of the save slot screen: saving allowed (opened from the play screen) or load only.
#pragma once

#include "app/SceneOptionBase.h"

namespace octopad::app {

class SaveLoadGameOption : public SceneOptionBase {
  public:
    explicit SaveLoadGameOption(bool aCanSave) : SceneOptionBase(SceneId::SAVELOAD_SCENE), _canSave(aCanSave) {}
    bool CanSave() const { return _canSave; }

  private:
    bool _canSave;
};

} // namespace octopad::app
