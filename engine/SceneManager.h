// Scenes by name: the app registers one builder function per scene name and loads scenes
// alone (every other scene is unloaded) or additively. Loads and unloads are requests carried
// out at the end of the frame, so a button may open another screen from its click handler.
// One scene is active; listeners hear when a scene finished loading (after its components'
// Awake, before their Start).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Event.h"
#include "engine/Scene.h"

namespace octopad::engine {

class Application;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
  public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(Application& aApp);
    ~SceneManager();

    Application& App() const { return _app; }

    void Register(const std::string& aName, Builder aBuilder);
    bool IsRegistered(const std::string& aName) const { return _builders.contains(aName); }

    // Requests; false (and a log line) for a name never registered / not loaded.
    bool LoadScene(const std::string& aName, LoadSceneMode aMode = LoadSceneMode::Single);
    bool UnloadScene(const std::string& aName);
    bool IsLoadPending() const { return !_requests.empty(); }

    int SceneCount() const { return static_cast<int>(_scenes.size()); }
    Scene& SceneAt(int aIndex) const { return *_scenes.at(static_cast<size_t>(aIndex)); }
    Scene* GetSceneByName(const std::string& aName) const; // a loaded scene, or null
    Scene* GetActiveScene() const { return _active; }
    bool SetActiveScene(Scene* aScene);

    // The first object of this name in the loaded scenes, in load order (active or not).
    Object* Find(const std::string& aName) const;

    // Called with the scene and the mode it was loaded in.
    Event<Scene&, LoadSceneMode> sceneLoaded;

    // Main loop steps (called by Application).
    void ProcessRequests(); // loads, unloads and destroyed objects, in request order
    void FlushAwake();      // Awake for components added since the last flush
    void UnloadAll();       // at shutdown
    void Layout(int aScreenWidth, int aScreenHeight);          // canvases and fillParent rectangles
    void CollectActive(std::vector<Component*>& aOut) const;   // active & enabled, in scene order
    void CollectDrawOrder(std::vector<Object*>& aRoots) const; // root objects in drawing order

  private:
    friend class Object;
    struct Request {
        bool load;
        std::string name;
        LoadSceneMode mode;
    };
    void DoLoad(const std::string& aName, LoadSceneMode aMode);
    void DoUnload(Scene* aScene);
    void SweepDestroyed(Object& aObject);
    void DestroyTree(Object& aObject); // OnDestroy for the subtree, children first
    void NoteDestroyed() { _haveDestroyed = true; }
    void NoteAdded(Component* aComponent) { _pendingAwake.push_back(aComponent); }
    void ForgetPending(Object& aObject);
    void LayoutObject(Object& aObject, int aScreenWidth, int aScreenHeight);

    Application& _app;
    std::unordered_map<std::string, Builder> _builders;
    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _active = nullptr;
    std::vector<Request> _requests;
    std::vector<Component*> _pendingAwake;
    bool _haveDestroyed = false;
};

} // namespace octopad::engine
