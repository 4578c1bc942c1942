/*
 * Turns a fullscreen key press into a mode switch on the screen on top, and stores the new mode
 * only once the switch has succeeded.
 */
#include "app/input/WindowKeys.h"

#include "app/storage/EngineStorage.h"
#include "app/storage/PlayOptions.h"
#include "engine/Application.h"
#include "engine/KeyEvent.h"
#include "engine/Scene.h"

namespace octopad::app {

bool WindowKeys::IsFullscreenKey(const engine::KeyEvent& aEvent) {
    if (aEvent.device != engine::KeyEvent::kKeyboard) return false;
    return aEvent.key == engine::Key::F11 || (aEvent.key == engine::Key::Enter && aEvent.alt);
}

void WindowKeys::OnKey(const engine::KeyEvent& aEvent) {
    if (!aEvent.pressed || aEvent.repeat || !IsFullscreenKey(aEvent)) return;
    if (App().Scenes().GetActiveScene() != &GetScene()) return;
    const bool on = !App().IsFullscreen();
    if (!App().SetFullscreen(on)) return;
    // The options are loaded just before the one field changes, so storing them writes the others
    // back as they were.
    EngineStorage storage(App());
    PlayOptions options = PlayOptions::Load(storage);
    options.fullscreen = on;
    options.Store(storage);
}

} // namespace octopad::app
