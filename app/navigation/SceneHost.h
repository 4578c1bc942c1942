// What navigation needs of the scene system: load a scene alone or additively, unload one by
// name (deferred), make one active. The application implements it over the engine's
// SceneManager; tests implement it with a recorder.
#pragma once

#include <string>

namespace octopad::app {

class SceneHost {
  public:
    virtual ~SceneHost() = default;
    virtual void LoadScene(const std::string& aName, bool aIsLoadAlone) = 0;
    virtual void UnloadScene(const std::string& aName) = 0;
    virtual void SetActiveScene(const std::string& aName) = 0;
};

} // namespace octopad::app
