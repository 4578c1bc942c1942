#include "app/screens/ScreenBase.h"

#include "app/navigation/GameListPage.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/SaveSlotsPage.h"
#include "app/navigation/SettingsPage.h"
#include "common/Log.h"
#include "engine/Object.h"

#include <exception>

namespace octopad::app {

void ScreenBase::Awake() {
    _option = _navigator.CurrentOption();
    _canvas = GetObject().Parent();
    try {
        InitInterface();
    } catch (const std::exception& e) {
        Log::Write(std::string("APP: screen ") + GetObject().Name() + " failed to start: " + e.what());
        return;
    }
    if (_option != nullptr) _option->SetScene(this);
}

void ScreenBase::OnDestroy() {
    if (_option != nullptr && _option->Scene() == this) _option->SetScene(nullptr);
}

void ScreenBase::HideOrShow(bool aIsShow) {
    _shown = aIsShow;
    if (_canvas != nullptr) _canvas->SetActive(aIsShow);
}

namespace {
// The stack index of the first page of type T, or -1.
template <typename T> int StackIndexOf(const Navigator& aNavigator) {
    for (size_t i = 0; i < aNavigator.PageCount(); ++i)
        if (dynamic_cast<T*>(aNavigator.PageAt(i)) != nullptr) return int(i);
    return -1;
}
} // namespace

bool ScreenBase::OnFunctionKey(const engine::KeyEvent& aEvent) {
    using K = engine::Key;
    if (aEvent.key != K::F1 && aEvent.key != K::F2 && aEvent.key != K::F3) return false;
    if (!aEvent.pressed || aEvent.repeat || !IsShown()) return true;
    // A screen is on the stack once at most: one already open below is gone back to when it is
    // the one right under this screen, else the key does nothing.
    const auto open = [this](int aIndex, auto aMake) {
        const int top = int(_navigator.PageCount()) - 1;
        if (aIndex == top) return;
        if (aIndex < 0)
            _navigator.GoTo(aMake(), false);
        else if (aIndex == top - 1)
            _navigator.GoBack();
    };
    if (aEvent.key == K::F1)
        open(StackIndexOf<GameListPage>(_navigator), [] { return std::make_unique<GameListPage>(); });
    if (aEvent.key == K::F2)
        open(StackIndexOf<SettingsPage>(_navigator), [] { return std::make_unique<SettingsPage>(); });
    if (aEvent.key == K::F3)
        open(StackIndexOf<SaveSlotsPage>(_navigator), [] { return std::make_unique<SaveSlotsPage>(false); });
    return true;
}

} // namespace octopad::app
