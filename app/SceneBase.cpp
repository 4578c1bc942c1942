/*
 * Links a screen to the navigation page that is current when it wakes, and shows or hides it
 * through its parent canvas.
 */
#include "app/SceneBase.h"

#include "app/GameManager.h"
#include "emulator/MyLog.h"
#include "engine/Object.h"

#include <exception>

namespace octopad::app {

void SceneBase::Awake() {
    if (GameManager::HasInstance()) _option = GameManager::Instance().CurrentOption();
    _canvas = GetObject().Parent();
    try {
        InitInterface();
    } catch (const std::exception& e) {
        MyLog::log(std::string("APP: screen ") + GetObject().Name() + " failed to start: " + e.what());
        return;
    }
    // Not reached when InitInterface throws, so the page never points to a half-built screen.
    if (_option != nullptr) _option->SetScene(this);
}

void SceneBase::OnDestroy() {
    // Leaves the page alone if another screen has registered there.
    if (_option != nullptr && _option->Scene() == this) _option->SetScene(nullptr);
}

void SceneBase::HideOrShow(bool aIsShow) {
    _shown = aIsShow;
    if (_canvas != nullptr) _canvas->SetActive(aIsShow);
}

} // namespace octopad::app
