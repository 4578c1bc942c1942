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

bool ScreenBase::OnFunctionKey(const engine::KeyEvent& aEvent) {
    using K = engine::Key;
    if (aEvent.key != K::F1 && aEvent.key != K::F2 && aEvent.key != K::F3) return false;
    if (!aEvent.pressed || aEvent.repeat || !IsShown()) return true;
    if (aEvent.key == K::F1 && dynamic_cast<GameListPage*>(_option) == nullptr)
        _navigator.GoTo(std::make_unique<GameListPage>(), false);
    if (aEvent.key == K::F2 && dynamic_cast<SettingsPage*>(_option) == nullptr)
        _navigator.GoTo(std::make_unique<SettingsPage>(), false);
    if (aEvent.key == K::F3 && dynamic_cast<SaveSlotsPage*>(_option) == nullptr)
        _navigator.GoTo(std::make_unique<SaveSlotsPage>(false), false);
    return true;
}

} // namespace octopad::app
