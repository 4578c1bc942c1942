// The application object over an engine Application: registers the builders of every
// screen's scene and owns navigation (Navigator), which it hands to every screen it builds; the
// screens take their preferences, data folder and resources from the engine Application their
// scene belongs to, so two application objects in one process share nothing. Start()
// opens the first scene, which opens the game list. Destroying it unloads every scene first
// (stopping the play screen's threads) while navigation still exists.
#pragma once

#include "app/navigation/SceneHost.h"

#include <memory>
#include <string>

namespace octopad::engine {
class Application;
class Object;
class Scene;
} // namespace octopad::engine

namespace octopad::app {

class Navigator;
class PlayScreen;

class OctopadApp : public SceneHost {
  public:
    static constexpr const char* FIRST_SCENE = "FirstScene";
    // The smallest window side: every screen lays out without overlapping text down to it.
    static constexpr int MIN_WINDOW_SIDE = 320;

    explicit OctopadApp(engine::Application& aApp);
    ~OctopadApp() override;
    OctopadApp(const OctopadApp&) = delete;
    OctopadApp& operator=(const OctopadApp&) = delete;

    // Opens the first scene (loaded at the end of the next frame).
    void Start();
    engine::Application& App() { return _app; }
    Navigator& Manager() { return *_gm; }
    // The play screen of the loaded scenes, or null.
    PlayScreen* ActivePlayScreen() const;

    // SceneHost
    void LoadScene(const std::string& aName, bool aIsLoadAlone) override;
    void UnloadScene(const std::string& aName) override;
    void SetActiveScene(const std::string& aName) override;

  private:
    static engine::Object& Canvas(engine::Scene& aScene, const std::string& aName);
    engine::Application& _app;
    std::unique_ptr<Navigator> _gm;
    int _loadedListener = 0;
};

} // namespace octopad::app
