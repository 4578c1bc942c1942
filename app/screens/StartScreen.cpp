#include "app/screens/StartScreen.h"

#include "app/navigation/GameListPage.h"
#include "app/navigation/Navigator.h"
#include "app/storage/EngineStorage.h"

namespace octopad::app {

void StartScreen::Start() {
    Navigator& gm = Navigator::Instance();
    gm.Preload([] { return EngineStorage::LoadBoolSetting("sound"); },
               [](bool aOn) { EngineStorage::SaveBoolSetting("sound", aOn); });
    gm.GoTo(std::make_unique<GameListPage>(), true);
}

} // namespace octopad::app
