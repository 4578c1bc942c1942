// Base of every screen script: a component on the screen's object whose parent is the
// screen's canvas (shown or hidden as a whole), with its page option and the three screen
// operations navigation calls. When the object is created it takes the current page of
// Navigator, runs InitInterface and, if that worked, attaches itself to the page; a screen
// whose InitInterface failed stays detached, and navigation skips it.
#pragma once

#include "app/navigation/Page.h"
#include "engine/Component.h"

namespace octopad::app {

class ScreenBase : public engine::Component {
  public:
    // Sets the screen up; called once when the screen object is created. May raise: the
    // screen then stays detached from its page (a log line says why).
    virtual void InitInterface() = 0;
    // Shows or hides the screen's canvas; screens extend it (the play screen pauses).
    virtual void HideOrShow(bool aIsShow);
    // Receives the parameters of a back navigation.
    virtual void ProcessBack(const BackParams& aParam) { (void)aParam; }

    Page* Option() const { return _option; }
    bool IsShown() const { return _shown; }

    void Awake() override;
    void OnDestroy() override;

  protected:
    engine::Object* _canvas = nullptr;
    Page* _option = nullptr;
    bool _shown = true;
};

} // namespace octopad::app
