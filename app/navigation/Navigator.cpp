/*
 * Keeps a stack of pages whose top is the current one, and has the scene host load and unload the
 * matching scenes. GoTo pushes a page and leaves the navigator busy until OnSceneLoaded reports
 * that page's name; GoBack finishes within its own call. Sound and volume settings are kept in
 * atomics beside the stack and passed on to store callbacks.
 */
#include "app/navigation/Navigator.h"

#include "app/navigation/GameListPage.h"
#include "app/navigation/PlayPage.h"
#include "app/navigation/SceneHost.h"
#include "app/screens/ScreenBase.h"

#include <algorithm>

namespace octopad::app {

Navigator::Navigator(SceneHost& aHost, std::function<uint64_t()> aFrameClock)
    : _host(aHost), _frameClock(std::move(aFrameClock)) {}

Navigator::~Navigator() = default;

Page* Navigator::CurrentOption() const {
    return _pages.empty() ? nullptr : _pages.back().get();
}

// After a back step, further steps are refused until the frame clock moves on; without a clock
// only a pending load blocks.
bool Navigator::Busy() const {
    return !_pendingLoad.empty() || (_backDone && _frameClock && _frameClock() == _stepFrame);
}

// Popped pages stay alive for the rest of the frame that removed them.
void Navigator::Purge() {
    if (!_frameClock || _frameClock() != _stepFrame) _popped.clear();
}

bool Navigator::GoTo(std::unique_ptr<Page> aOption, bool aIsLoadAlone) {
    if (!aOption || Busy()) return false;
    Purge();
    if (aIsLoadAlone) {
        _stepFrame = _frameClock ? _frameClock() : 0;
        for (auto& page : _pages)
            _popped.push_back(std::move(page));
        _pages.clear();
    }
    const std::string name = aOption->Name();
    _pages.push_back(std::move(aOption));
    // Set before LoadScene, so a host that calls OnSceneLoaded from inside it still clears the
    // name.
    _pendingLoad = name;
    _host.LoadScene(name, aIsLoadAlone);
    return true;
}

bool Navigator::GoBack(const BackParams& aParam) {
    if (Busy()) return false;
    // With nothing beneath the current page, going back opens a fresh game list instead.
    if (_pages.size() < 2) return GoTo(std::make_unique<GameListPage>(), true);
    Purge();
    std::unique_ptr<Page> popped = std::move(_pages.back());
    _pages.pop_back();
    _backDone = true;
    _stepFrame = _frameClock ? _frameClock() : 0;
    _host.UnloadScene(popped->Name());
    _popped.push_back(std::move(popped));
    Page* target = _pages.back().get();
    _host.SetActiveScene(target->Name());
    // A page whose screen failed to start has no screen: nothing to show or hand over.
    if (ScreenBase* screen = target->Scene()) {
        screen->HideOrShow(true);
        screen->ProcessBack(aParam);
    }
    return true;
}

bool Navigator::IsBackPageIsMainGame() const {
    return _pages.size() > 1 && dynamic_cast<PlayPage*>(_pages[_pages.size() - 2].get()) != nullptr;
}

void Navigator::OnSceneLoaded(const std::string& aName) {
    if (aName == _pendingLoad) _pendingLoad.clear();
    _host.SetActiveScene(aName);
    if (_pages.size() > 1) {
        // The covered screen is hidden here and shown again by GoBack.
        if (ScreenBase* below = _pages[_pages.size() - 2]->Scene()) below->HideOrShow(false);
    }
}

bool Navigator::SetSettingSound(bool aValue) {
    _settingSound.store(aValue, std::memory_order_relaxed);
    // The new value holds for this run even when storing it returns false.
    return !_storeSound || _storeSound(aValue);
}

void Navigator::Preload(const std::function<bool()>& aLoad, std::function<bool(bool)> aStore) {
    _settingSound.store(aLoad ? aLoad() : false, std::memory_order_relaxed);
    _storeSound = std::move(aStore);
}

void Navigator::SetSettingVolume(int aValue) {
    // 130 is kept and stored as 100.
    const int value = std::clamp(aValue, 0, 100);
    _settingVolume.store(value, std::memory_order_relaxed);
    if (_storeVolume) _storeVolume(value);
}

void Navigator::PreloadVolume(int aValue, std::function<void(int)> aStore) {
    _settingVolume.store(std::clamp(aValue, 0, 100), std::memory_order_relaxed);
    _storeVolume = std::move(aStore);
}

} // namespace octopad::app
