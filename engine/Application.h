// The application object: starts SDL (a window, or headless an off-screen picture), owns the
// scenes, the preferences and the resource store, and runs the main loop. One frame:
//   1. events: pointers (hit-testing with capture, several at once; a right click or a press
//      held still is a context press), keys, resize, background/foreground, controllers
//      plugged in and out, files dropped onto the window, quit;
//   2. Awake for new components, layout, Start for components not started yet;
//   3. FixedUpdate at the fixed tick rate (as many ticks as time has passed, at most a few);
//   4. Update;
//   5. scene loads/unloads and destroyed objects (end of frame), then Awake/Start for what
//      they created;
//   6. layout and drawing: the interface is cached and drawn again only when a draw in it
//      changed; each frame composes it with the live pictures (the game's), and a frame with
//      nothing changed is not drawn at all.
// Headless, nothing needs a display or a sound card; the test driver (TestDriver) steps
// frames with a fixed time each, so everything is deterministic.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/AppEvent.h"
#include "engine/Color.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/PointerEvent.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"

namespace octopad::engine {

class FrameLog;
class Texture;
namespace backend {
class Platform;
}

struct AppConfig {
    std::string title = "Octopad";
    int width = 540; // window (or off-screen picture) size in pixels
    int height = 960;
    bool headless = false;
    bool resizable = true;
    int minWidth = 0; // the window cannot be made smaller than this (0: no limit)
    int minHeight = 0;
    std::string dataPath;      // empty: SDL's per-user folder for org/appName (see formerDataFolders)
    std::string resourcesPath; // empty: the first of resourceFolders that is a folder
    // Where the resource store is looked for, relative to the executable's folder: beside it (a
    // build tree), then where `cmake --install` puts it (bin/../share/octopad/resources).
    std::vector<std::string> resourceFolders = {"resources", "../share/octopad/resources"};
    std::string org;                 // empty: the per-user folder is <data home>/<appName>/
    std::string appName = "octopad"; // on Linux ~/.local/share/octopad/
    // Per-user data folders of earlier versions, relative to the per-user data home. When the
    // folder for org/appName is new (empty) and one of these exists, it is moved there; when it
    // cannot be moved, it is used where it is.
    std::vector<std::string> formerDataFolders = {"Octopad/Octopad"};
    std::string prefsFile = "prefs.txt"; // in the data folder
    double fixedDeltaTime = 1.0 / 60.0;  // seconds per fixed tick
    Color clearColor{0, 0, 0, 1};
    std::vector<std::string> extraArgs; // arguments ParseArgs did not take

    // Reads --data DIR, --resources DIR, --headless, --size WxH (also --opt=value); other
    // arguments go to extraArgs in order. False with a message for a malformed option.
    static bool ParseArgs(int aArgc, const char* const* aArgv, AppConfig& aConfig, std::string& aError);
};

class Application {
  public:
    static constexpr int kMaxFixedStepsPerFrame = 5; // after a stall, drop the backlog
    static constexpr float kDragThreshold = 10.0f;   // pixels a press may move and still click
    static constexpr double kLongPressSeconds = 0.6; // a press held still this long is a context press

    explicit Application(AppConfig aConfig);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Starts SDL, the window or off-screen target, the data folder and the preferences.
    // False with a message for the user in aError; NoDisplay() then tells whether it was for
    // want of a display (a window was asked for and none can be shown).
    bool Init(std::string& aError);
    bool NoDisplay() const;
    // Finds (or creates) the data folder without starting anything else, so that a front end
    // can open its log there before Init; Init calls it when it was not called. False with
    // aError set when there is none.
    bool OpenDataFolder(std::string& aError);

    // The first of aFolders (relative to aBase, the executable's folder) that is a folder, or
    // the first of them when none is; "" when aFolders is empty.
    static std::string ChooseResourceFolder(const std::string& aBase,
                                            const std::vector<std::string>& aFolders);

    // Runs frames until Quit (or the window closes); returns the process exit code.
    int Run();
    // One frame that advances time by aDeltaSeconds (the test driver uses it directly).
    void RunFrame(double aDeltaSeconds);
    void Quit() { _quit = true; }
    bool IsQuitting() const { return _quit; }

    SceneManager& Scenes() { return *_scenes; }
    Prefs& GetPrefs() { return *_prefs; }
    Resources& GetResources() { return _resources; }
    const AppConfig& Config() const { return _config; }

    // The data folder (without a trailing separator), created at Init.
    const std::string& DataPath() const { return _dataPath; }
    std::string DataPathWithSeparator() const { return _dataPath + Separator(); }
    static std::string Separator() { return "/"; }

    bool IsHeadless() const { return _config.headless; }
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }
    bool IsInBackground() const { return _inBackground; }
    // Desktop fullscreen or the window (headless: only recorded, for tests); false (logged) when
    // the window could not change.
    bool SetFullscreen(bool aFullscreen);
    bool IsFullscreen() const;
    // The game controllers plugged in, in the order they came.
    const std::vector<ControllerInfo>& Controllers() const { return _controllers; }
    // The connected controller of a device number, or null.
    const ControllerInfo* Controller(int aDevice) const;

    double Time() const { return _time; }           // seconds of frames run
    double DeltaTime() const { return _deltaTime; } // of the current frame
    double FixedDeltaTime() const { return _config.fixedDeltaTime; }
    uint64_t FrameCount() const { return _frameCount; }
    uint64_t FixedTickCount() const { return _fixedTicks; }

    // Queues an event for the next frame, as if SDL had reported it.
    void InjectEvent(const AppEvent& aEvent) { _queue.push_back(aEvent); }
    // Puts a drop of aFiles into the system's event queue, as the window system reports one;
    // the next frame reads it as it reads a real drop (for tests of that path).
    void PushSystemFileDrop(const std::vector<std::string>& aFiles);
    // The files of a drop onto the window (one call for the files dropped together).
    Event<const std::vector<std::string>&> filesDropped;
    // Lets go of every pointer held (pointer-up without a click to each captured object).
    void ReleaseAllPointers();
    int PointersDown() const;

    // Frames drawn to the screen, and of them those that drew the interface again (the rest
    // composed the cached interface with the live pictures; a frame the same as the last one
    // draws nothing).
    struct DrawStats {
        uint64_t framesComposed = 0;
        uint64_t interfaceRedraws = 0;
    };
    DrawStats GetDrawStats() const;

    // Draws the current state and returns it as a texture of the screen's size.
    std::shared_ptr<Texture> Screenshot();
    // The topmost object that catches pointers at a screen position, or null.
    Object* Raycast(Vec2 aScreen) const;

  private:
    void AdoptFormerDataFolder();
    struct PointerState {
        ObjectRef press;
        ObjectRef drag;
        Vec2 pressPosition;
        Vec2 lastPosition;
        bool clickEligible = true;
        ObjectRef context;    // where a long press goes (null: nothing takes one)
        double pressTime = 0; // Time() at the press
        bool contextSent = false;
    };
    void Handle(const AppEvent& aEvent);
    void PointerDown(int aId, Vec2 aPos);
    void PointerMove(int aId, Vec2 aPos);
    void PointerUp(int aId, Vec2 aPos, bool aCancelled);
    void ContextClick(Vec2 aPos);
    void CheckLongPresses();
    void SetBackground(bool aBackground);
    void AddController(ControllerInfo aController);
    void Resize(int aWidth, int aHeight);
    void Layout();
    void StartPending();
    bool Render(bool aForce); // false when nothing changed and nothing was drawn
    std::vector<Component*> Active() const;

    AppConfig _config;
    std::unique_ptr<backend::Platform> _platform;
    std::unique_ptr<FrameLog> _frameLog;
    std::unique_ptr<SceneManager> _scenes;
    std::unique_ptr<Prefs> _prefs;
    Resources _resources;
    std::string _dataPath;
    std::vector<std::string> _dataFolderNotes; // for the log, once Init runs (the log opens after)
    bool _initialised = false;
    bool _quit = false;
    bool _inBackground = false;
    bool _sizeChanged = false;
    int _screenWidth = 0;
    int _screenHeight = 0;
    double _time = 0;
    double _deltaTime = 0;
    double _fixedAccumulator = 0;
    uint64_t _frameCount = 0;
    uint64_t _fixedTicks = 0;
    std::vector<AppEvent> _queue;
    std::map<int, PointerState> _pointers;
    std::vector<ControllerInfo> _controllers;
};

} // namespace octopad::engine
