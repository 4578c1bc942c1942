// Drives a headless Application for tests, as a user would: build a scene in a few lines,
// click objects by name, hold fingers down, press keys, step frames, take screenshots.
// Every frame advances time by exactly one fixed tick, so runs are deterministic.
//
//   TestDriver t;
//   t.Show("Menu", [](Scene& s) { ... build objects ... });
//   t.Click("PlayButton");
//   t.Step(30);
//   EXPECT_EQ(t.PixelAt(10, 10), 0xFF202020u);
//
// The data folder is a fresh temporary folder (removed afterwards) unless one is given.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/KeyEvent.h"
#include "engine/PointerEvent.h"

namespace octopad::engine {

class Texture;

class TestDriver {
  public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string dataPath;      // empty: a new temporary folder
        std::string resourcesPath; // empty: resources/ beside the test executable
        double fixedDeltaTime = 1.0 / 60.0;
        bool keepData = false; // keep the temporary folder after the test
    };

    TestDriver();
    explicit TestDriver(Options aOptions);
    ~TestDriver();

    Application& App() { return *_app; }
    SceneManager& Scenes() { return _app->Scenes(); }
    const std::string& DataPath() const { return _options.dataPath; }

    // Registers a scene and loads it alone, then runs one frame (Awake and Start have run).
    Scene& Show(const std::string& aName, SceneManager::Builder aBuilder);
    // Loads a registered scene (alone or additively) and runs one frame.
    void Load(const std::string& aName, LoadSceneMode aMode = LoadSceneMode::Single);

    void Step(int aFrames = 1);
    void StepSeconds(double aSeconds); // whole frames covering at least aSeconds

    // The first object of this name in the loaded scenes; Get throws when there is none.
    Object* Find(const std::string& aName) const;
    Object& Get(const std::string& aName) const;
    Vec2 CenterOf(const std::string& aName) const; // on screen, in pixels

    // Press and release over an object's centre (one frame each). False when the object is
    // missing, or not active in the hierarchy, and then nothing is sent.
    bool Click(const std::string& aName, int aPointer = PointerEvent::kMouse);
    void ClickAt(Vec2 aScreen, int aPointer = PointerEvent::kMouse);
    // One pointer event each, followed by one frame.
    void Down(Vec2 aScreen, int aPointer = PointerEvent::kMouse);
    void Move(Vec2 aScreen, int aPointer = PointerEvent::kMouse);
    void Up(Vec2 aScreen, int aPointer = PointerEvent::kMouse);
    void DownOn(const std::string& aName, int aPointer = PointerEvent::kMouse) {
        Down(CenterOf(aName), aPointer);
    }
    void UpOn(const std::string& aName, int aPointer = PointerEvent::kMouse) {
        Up(CenterOf(aName), aPointer);
    }

    // The right mouse button pressed over a position (a context click), then one frame.
    void RightClick(Vec2 aScreen);
    // A press held still over a position for Application::kLongPressSeconds, then released.
    void LongPress(Vec2 aScreen, int aPointer = PointerEvent::kMouse);
    // Files dropped onto the window together, as the backend reports a drop, then one frame.
    void DropFiles(const std::vector<std::string>& aFiles);

    // The mouse wheel turned by aNotches (positive: away from the user) over a position.
    void Wheel(Vec2 aScreen, float aNotches);

    // A key (or controller button) going down or up, followed by one frame; Press does both.
    void Key(engine::Key aKey, bool aPressed, int aDevice = KeyEvent::kKeyboard);
    void Press(engine::Key aKey, int aDevice = KeyEvent::kKeyboard);

    // A game controller plugged in, as the backend reports one, then one frame; returns its
    // device number (for Key and Press). Unplugging it lets go of nothing by itself: release
    // its keys first, as the backend does.
    int ConnectController(const std::string& aGuid, const std::string& aName = "Test controller");
    void DisconnectController(int aDevice);

    void Resize(int aWidth, int aHeight);    // then one frame
    void SendToBackground(bool aBackground); // minimise/restore, then one frame

    std::shared_ptr<Texture> Screenshot();
    bool SaveScreenshot(const std::string& aPngPath); // written atomically; false on failure
    uint32_t PixelAt(int aX, int aY);                 // 0xAARRGGBB of the current screen

    // Destroys the application (as closing it would) and starts a new one on the same data
    // folder; scene builders must be registered again.
    void Restart();

  private:
    void StartApp();
    // Queues the event as if SDL had reported it, then runs one frame.
    void Send(const AppEvent& aEvent);
    Options _options;
    bool _ownsData = false;
    int _nextController = 0;           // device numbers run on across restarts, as SDL's do
    bool _altHeld[2] = {false, false}; // left, right Alt keys down
    std::unique_ptr<Application> _app;
};

} // namespace octopad::engine
