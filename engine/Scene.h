// A loaded scene: a name and its root objects. Scenes are made by the builder function that
// the app registered under their name (SceneManager::Register) and live until unloaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace octopad::engine {

class Application;
class SceneManager;

class Scene {
  public:
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return _name; }
    SceneManager& Manager() const { return *_manager; }
    Application& App() const;
    bool IsLoaded() const { return !_unloading; }

    // A new root object (drawn after the earlier roots of this scene).
    Object& CreateObject(std::string aName);
    int RootCount() const { return _root->ChildCount(); }
    Object& Root(int aIndex) const { return _root->Child(aIndex); }
    // The first object of this name anywhere in the scene (depth-first, active or not).
    Object* Find(const std::string& aName) const;

  private:
    friend class SceneManager;
    friend class Object;
    Scene(std::string aName, SceneManager* aManager);

    std::string _name;
    SceneManager* _manager;
    std::unique_ptr<Object> _root; // holder of the root objects; spans the screen
    bool _unloading = false;
};

} // namespace octopad::engine
