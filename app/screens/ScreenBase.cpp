#include "app/screens/ScreenBase.h"

#include "app/navigation/Navigator.h"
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

} // namespace octopad::app
