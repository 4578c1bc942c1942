// A page of the navigation stack: which screen, with its arguments. The screen ids, the back
// parameter keys and the option subclasses of each screen live here too.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace octopad::app {

class ScreenBase;

enum class SceneId : int32_t {
    MAIN_SCENE = 0,
    SETTING_SCENE = 1,
    GAMELIST_SCENE = 2,
    SAVELOAD_SCENE = 3,
    ADDGAMES_SCENE = 4
};

// Keys of the parameters a back navigation hands to the page below.
enum class PageParam : int32_t { LoadGame = 0, SaveGame = 1 };
using BackParams = std::optional<std::map<PageParam, std::string>>; // nullopt: none

class Page {
  public:
    explicit Page(SceneId aId) : _id(aId), _name(SceneId2SceneName(aId)) {}
    virtual ~Page() = default;

    static std::string SceneId2SceneName(SceneId aId);
    static SceneId SceneName2SceneId(const std::string* aName);

    ScreenBase* Scene() const { return _scene; }
    void SetScene(ScreenBase* aScene) { _scene = aScene; }
    SceneId Id() const { return _id; }
    const std::string& Name() const { return _name; }

  private:
    ScreenBase* _scene = nullptr; // the screen, once it started; null if it failed to start
    SceneId _id;
    std::string _name;
};

} // namespace octopad::app
