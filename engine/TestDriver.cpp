// The headless test driver.
#include "engine/TestDriver.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "common/SaveUtils.h"
#include "engine/Texture.h"

namespace octopad::engine {

// Runs a headless application and plays the user for it. Input methods build an event and pass it
// to Send, which injects it and runs one frame, so its effects can be checked as soon as the call
// returns. Time moves only through Step, by the fixed frame time from the options. StartApp builds
// the application from those same options each time, so Restart comes back on the same data
// folder.
TestDriver::TestDriver() : TestDriver(Options{}) {}

TestDriver::TestDriver(Options aOptions) : _options(std::move(aOptions)) {
    if (_options.dataPath.empty()) {
        std::string templ = (std::filesystem::temp_directory_path() / "octopad-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters in place, so templ holds the real
        // path afterwards.
        if (!::mkdtemp(templ.data()))
            throw std::runtime_error("TestDriver: cannot make a temporary data folder");
        _options.dataPath = templ;
        // Only a folder made here may be deleted at the end; a data path given by the caller is
        // left alone.
        _ownsData = !_options.keepData;
    }
    StartApp();
}

TestDriver::~TestDriver() {
    // The application goes first, so it is no longer using the data folder when that is removed.
    _app.reset();
    if (_ownsData) {
        // With an error_code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(_options.dataPath, ec);
    }
}

void TestDriver::StartApp() {
    AppConfig config;
    config.headless = true;
    config.width = _options.width;
    config.height = _options.height;
    config.dataPath = _options.dataPath;
    config.resourcesPath = _options.resourcesPath;
    config.fixedDeltaTime = _options.fixedDeltaTime;
    _app = std::make_unique<Application>(config);
    std::string error;
    if (!_app->Init(error))
        throw std::runtime_error("TestDriver: the headless application did not start: " + error);
}

void TestDriver::Restart() {
    // The old application is gone before the new one starts, so two never share the data folder.
    _app.reset();
    StartApp();
}

Scene& TestDriver::Show(const std::string& aName, SceneManager::Builder aBuilder) {
    Scenes().Register(aName, std::move(aBuilder));
    Load(aName);
    Scene* s = Scenes().GetSceneByName(aName);
    // Load ignores the result of LoadScene, so a failure shows up here as a missing scene.
    if (!s) throw std::runtime_error("TestDriver: scene \"" + aName + "\" did not load");
    return *s;
}

void TestDriver::Load(const std::string& aName, LoadSceneMode aMode) {
    Scenes().LoadScene(aName, aMode);
    // LoadScene only queues the request; this frame carries it out.
    Step();
}

void TestDriver::Step(int aFrames) {
    for (int i = 0; i < aFrames; ++i)
        _app->RunFrame(_options.fixedDeltaTime);
}

void TestDriver::StepSeconds(double aSeconds) {
    // Rounds up to whole frames: 2.5 frames become 3. The small subtraction keeps a quotient such
    // as 3.0000000000000004, left by floating-point rounding, at 3 instead of 4.
    Step(static_cast<int>(std::ceil(aSeconds / _options.fixedDeltaTime - 1e-9)));
}

Object* TestDriver::Find(const std::string& aName) const {
    return _app->Scenes().Find(aName);
}

Object& TestDriver::Get(const std::string& aName) const {
    Object* o = Find(aName);
    // For objects a test relies on: it throws with the name, where Find returns null.
    if (!o) throw std::runtime_error("TestDriver: no object named \"" + aName + "\" in the loaded scenes");
    return *o;
}

Vec2 TestDriver::CenterOf(const std::string& aName) const {
    return Get(aName).ScreenRect().Center();
}

bool TestDriver::Click(const std::string& aName, int aPointer) {
    Object* o = Find(aName);
    // True means only that a click was sent to the object's centre; whether the object received it
    // is not checked.
    if (!o || !o->IsActiveInHierarchy()) return false;
    ClickAt(o->ScreenRect().Center(), aPointer);
    return true;
}

void TestDriver::ClickAt(Vec2 aScreen, int aPointer) {
    // Press and release each run a frame of their own, so a click takes two frames.
    Down(aScreen, aPointer);
    Up(aScreen, aPointer);
}

// Every event below is made the one way: the fields it carries, named, then Send.
void TestDriver::Send(const AppEvent& aEvent) {
    _app->InjectEvent(aEvent);
    Step();
}

void TestDriver::Down(Vec2 aScreen, int aPointer) {
    Send({.type = AppEvent::Type::PointerDown, .pointerId = aPointer, .position = aScreen});
}

void TestDriver::Move(Vec2 aScreen, int aPointer) {
    Send({.type = AppEvent::Type::PointerMove, .pointerId = aPointer, .position = aScreen});
}

void TestDriver::Up(Vec2 aScreen, int aPointer) {
    Send({.type = AppEvent::Type::PointerUp, .pointerId = aPointer, .position = aScreen});
}

void TestDriver::RightClick(Vec2 aScreen) {
    Send({.type = AppEvent::Type::ContextClick, .position = aScreen});
}

void TestDriver::LongPress(Vec2 aScreen, int aPointer) {
    Down(aScreen, aPointer);
    // The hold is counted in frames on top of the one Down has already run, so the full time has
    // passed before the release.
    StepSeconds(Application::kLongPressSeconds);
    Up(aScreen, aPointer);
}

void TestDriver::DropFiles(const std::vector<std::string>& aFiles) {
    Send({.type = AppEvent::Type::FilesDropped, .files = aFiles});
}

void TestDriver::Wheel(Vec2 aScreen, float aNotches) {
    Send({.type = AppEvent::Type::Wheel, .position = aScreen, .wheel = {0, aNotches}});
}

void TestDriver::Key(engine::Key aKey, bool aPressed, int aDevice) {
    // The Alt keys held, as SDL reports them with every key.
    if (aDevice == KeyEvent::kKeyboard && (aKey == engine::Key::LeftAlt || aKey == engine::Key::RightAlt))
        _altHeld[aKey == engine::Key::RightAlt ? 1 : 0] = aPressed;
    // Worked out after the update above, so pressing Alt already carries the flag and releasing it
    // does not, unless the other Alt is still down. Other devices send false.
    const bool alt = aDevice == KeyEvent::kKeyboard && (_altHeld[0] || _altHeld[1]);
    Send({.type = AppEvent::Type::Key, .key = {aKey, aPressed, false, aDevice, alt}});
}

void TestDriver::Press(engine::Key aKey, int aDevice) {
    Key(aKey, true, aDevice);
    Key(aKey, false, aDevice);
}

int TestDriver::ConnectController(const std::string& aGuid, const std::string& aName) {
    // Numbers only count up, so a controller connected after a disconnect gets a new one.
    const int device = _nextController++;
    Send({.type = AppEvent::Type::ControllerAdded,
          .controller = {.device = device, .guid = aGuid, .name = aName}});
    return device;
}

void TestDriver::DisconnectController(int aDevice) {
    Send({.type = AppEvent::Type::ControllerRemoved, .controller = {.device = aDevice}});
}

void TestDriver::Resize(int aWidth, int aHeight) {
    Send({.type = AppEvent::Type::Resize, .width = aWidth, .height = aHeight});
}

void TestDriver::SendToBackground(bool aBackground) {
    Send({.type = aBackground ? AppEvent::Type::Background : AppEvent::Type::Foreground});
}

std::shared_ptr<Texture> TestDriver::Screenshot() {
    return _app->Screenshot();
}

bool TestDriver::SaveScreenshot(const std::string& aPngPath) {
    const auto shot = Screenshot();
    if (!shot) return false;
    const auto png = shot->EncodeToPNG();
    // An empty encoding counts as failure and writes no file.
    return !png.empty() && octopad::SaveUtils::SaveFile(png, aPngPath, true);
}

uint32_t TestDriver::PixelAt(int aX, int aY) {
    const auto shot = Screenshot();
    // A missing screenshot gives 0, which a caller cannot tell from a pixel whose value is 0.
    return shot ? shot->GetPixel(aX, aY) : 0;
}

} // namespace octopad::engine
