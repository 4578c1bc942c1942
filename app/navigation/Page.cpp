/*
 * Maps screen ids to scene names and back; the two functions must agree, or a scene's name leads
 * to the wrong screen.
 */
#include "app/navigation/Page.h"

namespace octopad::app {

std::string Page::SceneId2SceneName(SceneId aId) {
    switch (aId) {
    case SceneId::MAIN_SCENE: return "GameScene";
    case SceneId::SETTING_SCENE: return "Setting";
    case SceneId::SAVELOAD_SCENE: return "SaveLoadScene";
    case SceneId::ADDGAMES_SCENE: return "AddGamesScene";
    default: return "ListGameScene";
    }
}

SceneId Page::SceneName2SceneId(const std::string* aName) {
    if (aName == nullptr) return SceneId::GAMELIST_SCENE;
    if (*aName == "GameScene") return SceneId::MAIN_SCENE;
    if (*aName == "Setting") return SceneId::SETTING_SCENE;
    if (*aName == "SaveLoadScene") return SceneId::SAVELOAD_SCENE;
    if (*aName == "AddGamesScene") return SceneId::ADDGAMES_SCENE;
    // The game list's own "ListGameScene" ends here too, as does a name that no screen has.
    return SceneId::GAMELIST_SCENE;
}

} // namespace octopad::app
