// Base of every screen script: a component on the screen's object whose parent is the
// screen's canvas (shown or hidden as a whole), with its page option and the three screen
// operations navigation calls. It is made with the application's navigation (no screen
// reaches for a global one); when the object is created it takes navigation's current page,
// runs InitInterface and, if that worked, attaches itself to the page; a screen whose
// InitInterface failed stays detached, and navigation skips it.
#pragma once

#include "app/GameCollection.h"
#include "app/navigation/Page.h"
#include "app/storage/EngineStorage.h"
#include "engine/Component.h"
#include "engine/KeyEvent.h"

namespace octopad::app {

class Navigator;

class ScreenBase : public engine::Component {
  public:
    explicit ScreenBase(Navigator& aNavigator) : _navigator(aNavigator) {}

    // Sets the screen up; called once when the screen object is created. May raise: the
    // screen then stays detached from its page (a log line says why).
    virtual void InitInterface() = 0;
    // Shows or hides the screen's canvas; screens extend it (the play screen pauses).
    virtual void HideOrShow(bool aIsShow);
    // Receives the parameters of a back navigation.
    virtual void ProcessBack(const BackParams& aParam) { (void)aParam; }
    // Games were added (a drop onto the window) while this screen is in front: true when it
    // showed the result's line (else the game list shows it when it is on screen next).
    virtual bool ShowAddResult(const GameCollection::AddResult& aResult) {
        (void)aResult;
        return false;
    }

    Page* Option() const { return _option; }
    Navigator& Navigation() const { return _navigator; }
    // The preferences, data folder and resources of this screen's application.
    EngineStorage Storage() const { return EngineStorage(App()); }
    bool IsShown() const { return _shown; }

    void Awake() override;
    void OnDestroy() override;

  protected:
    // F1 (games), F2 (settings), F3 (save slots, load only) on a menu screen: opens that screen
    // over this one, or goes back to it when it is right below (a screen is never on the stack
    // twice). True when the key was one of them.
    bool OnFunctionKey(const engine::KeyEvent& aEvent);
    Navigator& _navigator;
    engine::Object* _canvas = nullptr;
    Page* _option = nullptr;
    bool _shown = true;
};

} // namespace octopad::app
