/*
 * Ties an engine application to the screens, navigation, game collection and file drops. The
 * constructor makes navigation and the games before it registers the scene builders, which use
 * both when a scene is loaded. Start stores the first game and requests the first scene; each
 * loaded scene is then reported to the navigator, which holds this object as its scene host. Added
 * files go to the collection, and their result goes to the screen in front or is kept as a notice.
 */
#include "app/OctopadApp.h"

#include "app/input/WindowKeys.h"
#include "app/navigation/Navigator.h"
#include "app/screens/AddGamesScreen.h"
#include "app/screens/GameListScreen.h"
#include "app/screens/PlayScreen.h"
#include "app/screens/SaveSlotsScreen.h"
#include "app/screens/SettingsScreen.h"
#include "app/screens/StartScreen.h"
#include "app/storage/EngineStorage.h"
#include "app/ui/Widgets.h"
#include "common/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"

namespace octopad::app {

OctopadApp::OctopadApp(engine::Application& aApp) : _app(aApp) {
    // Passed as a function, so the navigator can read the current frame number whenever it needs
    // it.
    _gm = std::make_unique<Navigator>(*this, [this] { return _app.FrameCount(); });
    _games = std::make_unique<GameCollection>(_app);
    // The library's index is read before the drop listener exists, so a drop cannot arrive ahead
    // of it.
    _games->Load();
    _dropListener = _app.filesDropped.AddListener([this](const std::vector<std::string>& aFiles) {
        const std::vector<std::filesystem::path> paths(aFiles.begin(), aFiles.end());
        AddFiles(paths);
    });

    // Every screen is made with this application's navigation; its storage comes from the
    // engine application its scene belongs to.
    engine::SceneManager& scenes = _app.Scenes();
    scenes.Register(FIRST_SCENE, [this](engine::Scene& aScene) {
        aScene.CreateObject("FirstScene").AddComponent<StartScreen>(*_gm, _firstGame);
    });
    scenes.Register("ListGameScene", [this](engine::Scene& aScene) {
        GameListScreen::Build(Canvas(aScene, "ListCanvas"), *_gm, *_games);
    });
    scenes.Register("AddGamesScene", [this](engine::Scene& aScene) {
        AddGamesScreen::Build(Canvas(aScene, "AddGamesCanvas"), *_gm, *_games);
    });
    scenes.Register("SaveLoadScene", [this](engine::Scene& aScene) {
        SaveSlotsScreen::Build(Canvas(aScene, "SaveCanvas"), *_gm);
    });
    scenes.Register("Setting", [this](engine::Scene& aScene) {
        SettingsScreen::Build(Canvas(aScene, "SettingCanvas"), *_gm);
    });
    scenes.Register("GameScene", [this](engine::Scene& aScene) {
        // Read each time the scene is built, so a changed setting takes effect with the next play
        // screen; a value of 1 gives the drag pad, 0 does not.
        const bool dragPad = EngineStorage(_app).LoadIntSetting(SettingsScreen::KEYPAD_PREF, 1) > 0;
        PlayScreen::Build(Canvas(aScene, "GameCanvas"), dragPad, *_gm,
                          [this](const std::string& aGame) { _games->MarkPlayed(aGame); });
    });
    _loadedListener = scenes.sceneLoaded.AddListener(
        [this](engine::Scene& aScene, engine::LoadSceneMode) { _gm->OnSceneLoaded(aScene.Name()); });
}

OctopadApp::~OctopadApp() {
    // Screens stop their threads and store what they keep while navigation still exists.
    _app.Scenes().UnloadAll();
    // The engine application is only referenced here and can outlive this object, so the listeners
    // that captured this have to come off.
    _app.Scenes().sceneLoaded.RemoveListener(_loadedListener);
    _app.filesDropped.RemoveListener(_dropListener);
    _gm.reset();
}

// Makes the common root of the screens: a canvas at scale 1, the background panel and the window
// keys.
engine::Object& OctopadApp::Canvas(engine::Scene& aScene, const std::string& aName) {
    engine::Object& root = aScene.CreateObject(aName);
    auto& canvas = root.AddComponent<engine::Canvas>();
    canvas.scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
    canvas.scaleFactor = 1.0f;
    Widgets::Panel(root, Theme::BACKGROUND);
    root.AddComponent<WindowKeys>();
    return root;
}

void OctopadApp::Start(const std::string& aFirstGame) {
    // Stored before the load, because the first scene's builder reads it only when it runs.
    _firstGame = aFirstGame;
    _app.Scenes().LoadScene(FIRST_SCENE, engine::LoadSceneMode::Single);
}

GameCollection::AddResult OctopadApp::AddFiles(std::span<const std::filesystem::path> aFiles) {
    GameCollection::AddResult result = _games->Add(aFiles);
    Log::Write("APP: add: " + result.line);
    Page* page = _gm->CurrentOption();
    ScreenBase* screen = page != nullptr ? page->Scene() : nullptr;
    // The checks run from left to right, so a missing screen is not called; one that is hidden or
    // turns the result down leaves the line to the notice.
    if (screen == nullptr || !screen->IsShown() || !screen->ShowAddResult(result))
        _games->KeepNotice(result.line, result.severity);
    return result;
}

PlayScreen* OctopadApp::ActivePlayScreen() const {
    if (engine::Object* screen = _app.Scenes().Find("GameScreen")) return screen->GetComponent<PlayScreen>();
    return nullptr;
}

void OctopadApp::LoadScene(const std::string& aName, bool aIsLoadAlone) {
    _app.Scenes().LoadScene(aName,
                            aIsLoadAlone ? engine::LoadSceneMode::Single : engine::LoadSceneMode::Additive);
}

void OctopadApp::UnloadScene(const std::string& aName) {
    _app.Scenes().UnloadScene(aName);
}

void OctopadApp::SetActiveScene(const std::string& aName) {
    // An unknown name leaves the active scene as it is.
    if (engine::Scene* scene = _app.Scenes().GetSceneByName(aName)) _app.Scenes().SetActiveScene(scene);
}

} // namespace octopad::app
