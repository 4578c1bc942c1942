// The application object over an engine Application: registers the builders of every
// screen's scene and owns navigation (Navigator), which it hands to every screen it builds; the
// screens take their preferences, data folder and resources from the engine Application their
// scene belongs to, so two application objects in one process share nothing. It owns the
// games (GameCollection: the built-in ones and the library) and takes the files dropped onto
// the window into the library (AddFiles, which the command line uses too). Start() opens the
// first scene, which opens the game list (or a first game). Destroying it unloads every scene
// first (stopping the play screen's threads) while navigation still exists.
#pragma once

#include "app/GameCollection.h"
#include "app/navigation/SceneHost.h"

#include <filesystem>
#include <memory>
#include <span>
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

    // Opens the first scene (loaded at the end of the next frame); then the game list, or the
    // play screen with aFirstGame when one is named.
    void Start(const std::string& aFirstGame = "");
    engine::Application& App() { return _app; }
    Navigator& Manager() { return *_gm; }
    GameCollection& Games() { return *_games; }
    // Adds game files through the library (a drop onto the window, the command line): the
    // result's line shows on the screen in front (the game list, the ADD GAMES page, the play
    // screen), or on the game list when it shows next.
    GameCollection::AddResult AddFiles(std::span<const std::filesystem::path> aFiles);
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
    std::unique_ptr<GameCollection> _games;
    int _loadedListener = 0;
    int _dropListener = 0;
    std::string _firstGame; // the game the first scene opens ("": the game list)
};

} // namespace octopad::app
