// Base of every screen script: its page option, the canvas that shows or hides it, and the
// three screen operations navigation calls. The engine component side (finding the canvas,
// starting the screen) is in ScreenComponent.
#pragma once

#include "app/SceneOptionBase.h"

namespace octopad::app {

class SceneBase {
  public:
    virtual ~SceneBase() = default;
    // Sets the screen up; called once when the screen object is created.
    virtual void InitInterface() = 0;
    // Shows or hides the screen's canvas; screens extend it (the play screen pauses).
    virtual void HideOrShow(bool aIsShow) = 0;
    // Receives the parameters of a back navigation.
    virtual void ProcessBack(const BackParams& aParam) { (void)aParam; }

    SceneOptionBase* Option() const { return _option; }

  protected:
    SceneOptionBase* _option = nullptr;
};

} // namespace octopad::app
