/*
 * Hands the stored sound and volume settings to the navigator, applies fullscreen, and then opens
 * the first page. The settings go in before GoTo, so they are in place when that page is
 * requested.
 */
#include "app/screens/StartScreen.h"

#include "app/navigation/GameListPage.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/storage/EngineStorage.h"
#include "app/storage/PlayOptions.h"
#include "engine/Application.h"

namespace octopad::app {

void StartScreen::Start() {
    EngineStorage storage(App());
    // The callbacks hold their own copies of storage, since the local one ends with Start.
    _navigator.Preload([storage] { return storage.LoadBoolSetting("sound"); },
                       [storage](bool aOn) mutable { return storage.SaveBoolSetting("sound", aOn); });
    // Volume is read right here, with 100 as the fallback, while sound is passed as a function to
    // call.
    _navigator.PreloadVolume(storage.LoadIntSetting("volume", 100),
                             [storage](int aVolume) mutable { storage.SaveIntSetting("volume", aVolume); });
    if (PlayOptions::Load(storage).fullscreen) App().SetFullscreen(true);
    if (!_firstGame.empty())
        _navigator.GoTo(std::make_unique<PlayPage>(_firstGame), true);
    else
        _navigator.GoTo(std::make_unique<GameListPage>(), true);
}

} // namespace octopad::app
