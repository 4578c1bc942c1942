/*
 * Gives the game manager a loader and a saver for the "sound" setting, then opens the game list as
 * the first page.
 */
#include "app/FirstSceneScript.h"

#include "app/GameManager.h"
#include "app/ListGameOption.h"
#include "app/PlatformSaveUtils.h"

namespace octopad::app {

void FirstSceneScript::Start() {
    GameManager& gm = GameManager::Instance();
    gm.Preload([] { return PlatformSaveUtils::LoadBoolSetting("sound"); },
               [](bool aOn) { PlatformSaveUtils::SaveBoolSetting("sound", aOn); });
    gm.GoTo(std::make_unique<ListGameOption>(), true);
}

} // namespace octopad::app
