// Navigation: the stack of pages (one per open screen, the last is the current one), opening
// a screen alone or stacked, going back with parameters, and the sound setting. One per
// application object, which hands it to every screen it builds; all on the main thread
// except SettingSound, which the audio threads read.
//
// One step at a time: while a scene load that GoTo asked for has not been reported loaded, or
// in the frame of a GoBack, further GoTo and GoBack calls are ignored, so a double tap never
// opens a screen twice or pops two pages.
#pragma once

#include "app/navigation/Page.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace octopad::app {

class SceneHost;

class Navigator {
  public:
    // aFrameClock: the number of the frame being run (a GoBack's step lasts until it changes).
    Navigator(SceneHost& aHost, std::function<uint64_t()> aFrameClock);
    ~Navigator();
    Navigator(const Navigator&) = delete;
    Navigator& operator=(const Navigator&) = delete;

    Page* CurrentOption() const;
    bool CanBack() const { return _pages.size() > 1; }
    size_t PageCount() const { return _pages.size(); }
    Page* PageAt(size_t aIndex) const { return _pages.at(aIndex).get(); }
    // Returns false when the call was ignored (a navigation step still under way).
    bool GoTo(std::unique_ptr<Page> aOption, bool aIsLoadAlone);
    bool GoBack(const BackParams& aParam = std::nullopt);
    bool IsBackPageIsMainGame() const;
    bool Busy() const;

    // Scene system events.
    void OnSceneLoaded(const std::string& aName);

    bool SettingSound() const { return _settingSound.load(std::memory_order_relaxed); }
    // False when the change could not be stored (it holds for this run).
    bool SetSettingSound(bool aValue);
    // Reads the stored sound preference through aLoad; aStore keeps later changes (false: not stored).
    void Preload(const std::function<bool()>& aLoad, std::function<bool(bool)> aStore);
    // The output volume, 0..100 (100 until a stored one is loaded); the audio thread reads it.
    int SettingVolume() const { return _settingVolume.load(std::memory_order_relaxed); }
    void SetSettingVolume(int aValue);
    void PreloadVolume(int aValue, std::function<void(int)> aStore);

  private:
    SceneHost& _host;
    std::vector<std::unique_ptr<Page>> _pages;
    std::atomic<bool> _settingSound{false};
    std::function<bool(bool)> _storeSound;
    std::atomic<int> _settingVolume{100};
    std::function<void(int)> _storeVolume;
    std::string _pendingLoad; // scene GoTo asked for, not yet loaded
    std::function<uint64_t()> _frameClock;
    bool _backDone = false;
    uint64_t _stepFrame = 0; // frame of the last GoBack / load alone
    // Pages left by GoBack or a load alone, kept until a later frame: their screens may still
    // be running the click handler that navigated, and are destroyed only at the frame's end.
    std::vector<std::unique_ptr<Page>> _popped;
    void Purge();
};

} // namespace octopad::app
