// The main loop, pointer hit-testing and capture, and start-up/shutdown order.
#include "engine/Application.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "common/FolderUtils.h"
#include "common/Log.h"
#include "common/SaveUtils.h"
#include "engine/Component.h"
#include "engine/FrameLog.h"
#include "engine/Texture.h"
#include "engine/backend/Platform.h"
#include "engine/backend/Renderer.h"

namespace octopad::engine {

// ---- command line ----------------------------------------------------------------------

bool AppConfig::ParseArgs(int aArgc, const char* const* aArgv, AppConfig& aConfig, std::string& aError) {
    for (int i = 1; i < aArgc; ++i) {
        // takeValue below may move i on by one, so an option and its separate value are used up
        // together in a single pass of this loop.
        std::string arg = aArgv[i];
        std::string value;
        bool hasValue = false;
        const size_t eq = arg.find('=');
        // Only arguments that start with "--" are split, at the first '='. "--size=540x960"
        // becomes "--size" with the value "540x960", and a folder name may itself contain '='.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Gives value its content: either the part after '=' or the next argument, whatever that
        // looks like. With neither, aError is filled and the caller returns false.
        auto takeValue = [&](const char* what) {
            if (hasValue) return true;
            if (i + 1 >= aArgc) {
                aError = arg + " needs " + what;
                return false;
            }
            value = aArgv[++i];
            return true;
        };
        if (arg == "--headless") {
            aConfig.headless = true;
        } else if (arg == "--data") {
            if (!takeValue("a folder, e.g. --data ~/octopad-data")) return false;
            // "--data=" gets here with an empty value. An empty dataPath means the per-user
            // folder, so it is refused instead of silently choosing that folder.
            if (value.empty()) {
                aError = "--data needs a folder name";
                return false;
            }
            aConfig.dataPath = value;
        } else if (arg == "--resources") {
            if (!takeValue("a folder")) return false;
            aConfig.resourcesPath = value;
        } else if (arg == "--size") {
            if (!takeValue("a size such as 540x960")) return false;
            const size_t x = value.find('x');
            int w = 0, h = 0;
            const bool ok = x != std::string::npos &&
                            std::from_chars(value.data(), value.data() + x, w).ptr == value.data() + x &&
                            std::from_chars(value.data() + x + 1, value.data() + value.size(), h).ptr ==
                                value.data() + value.size();
            // Each from_chars must stop exactly at the 'x' or at the end, so "540x960px" fails
            // through ok. "x960" and a number too large for int pass that test but leave w at 0,
            // and the range check refuses them.
            if (!ok || w < 64 || h < 64 || w > 16384 || h > 16384) {
                aError = "--size wants WIDTHxHEIGHT in pixels between 64 and 16384, e.g. 540x960 (got \"" +
                         value + "\")";
                return false;
            }
            aConfig.width = w;
            aConfig.height = h;
        } else {
            // The original argument is kept, not arg, which has lost everything from '=' on if it
            // was split.
            aConfig.extraArgs.push_back(aArgv[i]);
        }
    }
    return true;
}

// ---- start-up and shutdown -------------------------------------------------------------

Application::Application(AppConfig aConfig)
    : _config(std::move(aConfig)), _platform(std::make_unique<backend::Platform>()),
      _frameLog(std::make_unique<FrameLog>()), _scenes(std::make_unique<SceneManager>(*this)) {}

Application::~Application() {
    // Scenes go first (their OnDestroy may still use audio, prefs or the renderer), then SDL.
    _scenes->UnloadAll();
    // Left to themselves, members are destroyed in reverse order of declaration, so _prefs and
    // _resources would go before _scenes. The explicit resets keep them alive until the scenes are
    // gone.
    _scenes.reset();
    _platform.reset();
}

bool Application::OpenDataFolder(std::string& aError) {
    // A filled _dataPath marks the work as done: a front end may call this early, and Init's own
    // call then changes nothing.
    if (!_dataPath.empty()) return true;
    // The data folder: given on the command line (created with its parents) or SDL's own.
    namespace fs = std::filesystem;
    if (!_config.dataPath.empty()) {
        std::error_code reason;
        if (!FolderUtils::CreateFolderIfNeed(_config.dataPath, nullptr, &reason)) {
            aError = "the data folder " + _config.dataPath + " cannot be created: " + reason.message() +
                     "; choose another with --data DIR";
            return false;
        }
        _dataPath = _config.dataPath;
    } else {
        _dataPath = backend::Platform::PrefPath(_config.org, _config.appName);
        if (_dataPath.empty()) {
            aError = "no writable data folder is available; give one with --data DIR";
            return false;
        }
    }
    // The size test keeps a bare "/" from becoming empty. Stripping has to come before
    // AdoptFormerDataFolder, because parent_path() of "a/b/" is "a/b", and the climb to the data
    // home would end one level too low.
    while (_dataPath.size() > 1 && _dataPath.back() == '/')
        _dataPath.pop_back();
    // A folder named on the command line is taken as it is; only the per-user default can inherit
    // an older folder's contents.
    if (_config.dataPath.empty()) AdoptFormerDataFolder();
    // Saves interrupted by a kill or a crash leave their temporary files; a running instance's
    // writes in progress stay.
    if (const int removed = SaveUtils::RemoveStaleTemporaries(_dataPath); removed > 0) {
        _dataFolderNotes.push_back("ENGINE: removed " + std::to_string(removed) +
                                   " temporary file(s) of interrupted saves from " + _dataPath);
    }
    return true;
}

void Application::AdoptFormerDataFolder() {
    namespace fs = std::filesystem;
    // The per-user data home: SDL's folder is <home>/<org>/<appName> (or <home>/<appName>).
    fs::path home = _dataPath;
    // Climbs one level for each part of org/appName. With an empty org and "octopad",
    // <home>/octopad needs one step; with an org of one part it needs two.
    for (const auto& part : (fs::path(_config.org) / _config.appName).relative_path()) {
        if (!part.empty()) home = home.parent_path();
    }
    for (const std::string& name : _config.formerDataFolders) {
        const fs::path former = home / name;
        std::error_code ec;
        // The equivalent() test skips a name that leads to the current folder itself, for instance
        // where the file system ignores case. The first name that passes settles the matter, and
        // later ones are not looked at.
        if (!fs::is_directory(former, ec) || fs::equivalent(former, _dataPath, ec)) continue;
        // Two folders are never merged. A data folder whose contents cannot be read counts as in
        // use as well, since is_empty() then reports an error.
        if (!fs::is_empty(_dataPath, ec) || ec) {
            _dataFolderNotes.push_back("ENGINE: the former data folder " + former.string() +
                                       " is left as it is: " + _dataPath + " is in use");
            return;
        }
        // A folder renamed over an empty one replaces it in one step.
        fs::rename(former, _dataPath, ec);
        // A rename can fail, for example between two file systems. _dataPath is then pointed at
        // the old folder, so everything opened afterwards, the preferences included, uses it
        // there.
        if (ec) {
            _dataFolderNotes.push_back("ENGINE: the former data folder " + former.string() +
                                       " cannot be moved to " + _dataPath + " (" + ec.message() +
                                       "); it is used where it is");
            _dataPath = former.string();
            return;
        }
        _dataFolderNotes.push_back("ENGINE: the former data folder " + former.string() + " moved to " +
                                   _dataPath);
        // Its parents (the former organisation folder) go when the move left them empty.
        for (fs::path up = former.parent_path(); up != home && up.has_relative_path();
             up = up.parent_path()) {
            // Removal stops at the first folder that still holds something or cannot be removed.
            // For "Octopad/Octopad" only <home>/Octopad is tried, as the loop ends at home.
            if (!fs::is_empty(up, ec) || ec || !fs::remove(up, ec)) break;
        }
        return;
    }
}

std::string Application::ChooseResourceFolder(const std::string& aBase,
                                              const std::vector<std::string>& aFolders) {
    namespace fs = std::filesystem;
    if (aFolders.empty()) return {};
    const auto full = [&](const std::string& aFolder) {
        // Normalising is done on the text alone: "/opt/app/bin/" with "../share/octopad/resources"
        // gives "/opt/app/share/octopad/resources".
        return (fs::path(aBase) / aFolder).lexically_normal();
    };
    for (const std::string& folder : aFolders) {
        std::error_code ec;
        if (fs::is_directory(full(folder), ec)) return full(folder).string();
    }
    // None exists, yet a definite path is returned, so the log line in Init names the place where
    // resources were expected.
    return full(aFolders.front()).string();
}

bool Application::NoDisplay() const {
    return _platform->NoDisplay();
}

bool Application::SetFullscreen(bool aFullscreen) {
    std::string error;
    if (_platform->SetFullscreen(aFullscreen, error)) return true;
    Log::Write(std::string("ENGINE: cannot ") + (aFullscreen ? "go fullscreen" : "leave fullscreen") + ": " +
               error);
    return false;
}

bool Application::IsFullscreen() const {
    return _platform->IsFullscreen();
}

bool Application::Init(std::string& aError) {
    // _initialised is set only at the very end, so after a failed Init both RunFrame and
    // Screenshot return at once. _prefs is created here too, so GetPrefs may be used only after
    // success.
    if (_initialised) return true;
    // Written as a negation so that NaN is replaced along with zero and negative values. The frame
    // schedule and the tick loop both need a positive period.
    if (!(_config.fixedDeltaTime > 0)) _config.fixedDeltaTime = 1.0 / 60.0;

    backend::Platform::Options opts;
    opts.title = _config.title;
    opts.width = _config.width;
    opts.height = _config.height;
    opts.headless = _config.headless;
    opts.resizable = _config.resizable;
    opts.minWidth = _config.minWidth;
    opts.minHeight = _config.minHeight;
    if (!_platform->Init(opts, aError)) return false;
    // The size is read back from the platform because a window does not have to get the size that
    // was asked for.
    _screenWidth = _platform->Width();
    _screenHeight = _platform->Height();

    if (!OpenDataFolder(aError)) return false;

    std::string resources = _config.resourcesPath;
    if (resources.empty())
        resources = ChooseResourceFolder(backend::Platform::BasePath(), _config.resourceFolders);
    _resources.SetRoot(resources);

    for (const std::string& note : _dataFolderNotes)
        Log::Write(note);
    _dataFolderNotes.clear();
    // This has to follow OpenDataFolder, which may have switched _dataPath to a former folder.
    _prefs = std::make_unique<Prefs>(DataPathWithSeparator() + _config.prefsFile);
    _prefs->Load();
    Log::Write("ENGINE: data folder " + _dataPath + ", resources " + resources + ", screen " +
               std::to_string(_screenWidth) + " x " + std::to_string(_screenHeight));
    _initialised = true;
    return true;
}

// ---- main loop ---------------------------------------------------------------------------

int Application::Run() {
    if (!_initialised) {
        Log::Write("ENGINE: Application::Run called before a successful Init(); call Init first");
        return 1;
    }
    // Frames start on deadlines one fixed tick apart (when vsync does not hold us back longer),
    // so each frame runs one tick: the tick that reads a frame's input is drawn in that frame.
    // The tick accumulator starts half a tick in, so a frame that starts a little late or early
    // still runs exactly one. A loop that fell behind by more than a few ticks (a stall) starts
    // a new schedule from now; in the background a frame every 50 ms is enough.
    const double period = _config.fixedDeltaTime;
    // At 60 ticks a second the accumulator starts at 8.3 ms. A frame of 10 ms brings it to 18.3
    // and one of 24 ms to 32.3; both run one tick of 16.7. max() keeps a larger remainder from
    // frames run earlier.
    _fixedAccumulator = std::max(_fixedAccumulator, 0.5 * period);
    double last = backend::Platform::Now();
    double deadline = last;
    while (!_quit) {
        const double start = backend::Platform::Now();
        // A longer gap counts as a quarter of a second, so game time does not leap after a stall.
        const double dt = std::min(start - last, 0.25);
        last = start;
        RunFrame(dt);
        const double now = backend::Platform::Now();
        // The step is added to the previous deadline, not to now, so small oversleeps do not add
        // up to a slower rate.
        deadline += _inBackground ? 0.05 : period;
        // At 60 ticks a second the first test trips when the loop is more than 50 ms late. Without
        // it, the missed deadlines would be worked off in a row of frames with no sleep between
        // them.
        if (now - deadline > 3 * period || deadline - now > 0.05) deadline = now;
        if (deadline > now) backend::Platform::SleepUntil(deadline);
    }
    return 0;
}

std::vector<Component*> Application::Active() const {
    // The list is a copy, so a callback may create or remove components without upsetting the
    // caller's loop. An earlier callback may also disable a later entry, which is why callers test
    // IsActiveAndEnabled again right before each call.
    std::vector<Component*> out;
    _scenes->CollectActive(out);
    return out;
}

void Application::RunFrame(double aDeltaSeconds) {
    if (!_initialised) return;
    _deltaTime = aDeltaSeconds;
    _time += aDeltaSeconds;
    ++_frameCount;

    // 1. events
    _platform->PollEvents(_queue);
    std::vector<AppEvent> events;
    // The queue is emptied before anything is handled, so an event injected by a handler waits for
    // the next frame and cannot disturb this loop.
    events.swap(_queue);
    for (const AppEvent& e : events)
        Handle(e);
    // Runs after the events, so a release that arrived in this frame ends its press before it can
    // count as a long one.
    CheckLongPresses();

    // 2. awake, layout, start
    _scenes->FlushAwake();
    Layout();
    // Several resizes in one frame lead to a single notification with the final size. Layout has
    // already run, so components see their new rectangles; it runs again for whatever they change
    // in response.
    if (_sizeChanged) {
        _sizeChanged = false;
        for (Component* c : Active()) {
            if (c->IsActiveAndEnabled()) c->OnScreenSizeChanged(_screenWidth, _screenHeight);
        }
        Layout();
    }
    StartPending();

    // 3. fixed ticks; a small tolerance keeps a frame of exactly one period from losing its tick
    _fixedAccumulator += aDeltaSeconds;
    const double fixed = _config.fixedDeltaTime;
    int steps = 0;
    // After a stall of 0.25 s at 60 ticks a second about fifteen ticks are due. Five run, and the
    // remainder, more than one tick long, is then cleared below.
    while (_fixedAccumulator + 1e-9 >= fixed && steps < kMaxFixedStepsPerFrame) {
        // The list is gathered afresh for each tick, so later ticks see what earlier ones changed.
        // The _started test keeps out components whose Start has not been called yet.
        for (Component* c : Active()) {
            if (c->IsActiveAndEnabled() && c->_started) c->FixedUpdate();
        }
        _fixedAccumulator -= fixed;
        ++steps;
        ++_fixedTicks;
    }
    if (_fixedAccumulator > fixed) _fixedAccumulator = 0; // a stall: no burst of catch-up ticks

    // 4. update
    for (Component* c : Active()) {
        if (c->IsActiveAndEnabled() && c->_started) c->Update();
    }

    // 5. end of frame: scene requests and destroyed objects, then what they created
    _scenes->ProcessRequests();
    // Same order as at the start of the frame: Awake, then layout, so that Start finds real sizes,
    // then layout again for what Start changed. New objects are thus complete when they are drawn
    // in this very frame.
    _scenes->FlushAwake();
    Layout();
    StartPending();
    Layout();

    // 6. drawing
    if (!_inBackground || IsHeadless()) {
        // A frame the same as the one on screen is neither composed nor presented.
        if (Render(false)) {
            _platform->GetRenderer().Present();
            if (_frameLog->On()) _frameLog->Present(_platform->GetRenderer().LiveDrawn());
        }
    }
}

void Application::Layout() {
    _scenes->Layout(_screenWidth, _screenHeight);
}

void Application::StartPending() {
    for (Component* c : Active()) {
        // A component that is disabled or inactive stays pending and gets its Start in the first
        // pass after it becomes active. The flag is set before the call, so no later pass can
        // start it twice.
        if (!c->_started && c->_awoken && c->IsActiveAndEnabled()) {
            c->_started = true;
            c->Start();
        }
    }
}

bool Application::Render(bool aForce) {
    backend::Renderer& r = _platform->GetRenderer();
    // The whole tree is walked each time, changed or not; EndFrame then reports whether anything
    // was drawn. aForce is for Screenshot, which needs a picture in any case.
    r.BeginFrame(_config.clearColor);
    std::vector<Object*> roots;
    _scenes->CollectDrawOrder(roots);
    struct Walk {
        Painter& painter;
        void Draw(Object& o) {
            // Skipping an object skips everything below it as well.
            if (!o.ActiveSelf() || o.IsDestroyed()) return;
            // An object's own components draw first and its children over them. RaycastIn walks in
            // the same order to find the topmost object, so a change to one needs the same change
            // in the other.
            for (int i = 0; i < o.ComponentCount(); ++i) {
                Component& c = o.ComponentAt(i);
                if (c.enabled) c.Draw(painter);
            }
            // The clip is set after the object's own components have drawn, so it confines the
            // children only.
            if (o.clipChildren) painter.PushClip(o.ScreenRect());
            for (int i = 0; i < o.ChildCount(); ++i)
                Draw(o.Child(i));
            if (o.clipChildren) painter.PopClip();
        }
    } walk{r};
    for (Object* root : roots)
        walk.Draw(*root);
    return r.EndFrame(aForce);
}

Application::DrawStats Application::GetDrawStats() const {
    const auto& s = _platform->GetRenderer().GetStats();
    return {s.framesComposed, s.interfaceRedraws};
}

std::shared_ptr<Texture> Application::Screenshot() {
    if (!_initialised) return nullptr;
    // Laid out here so that changes made since the last frame show in the picture. Nothing is
    // presented, and no time passes.
    Layout();
    Render(true);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels = _platform->GetRenderer().ReadPixels(w, h);
    auto shot = std::make_shared<Texture>(w, h);
    shot->SetPixels(w, h, std::move(pixels));
    return shot;
}

// ---- events ------------------------------------------------------------------------------

namespace {
// Handle needs these two for the wheel; they are defined further down, in the reopened unnamed
// namespace.
Object* HandlerOf(Object* aHit, unsigned aKinds);
void Deliver(Object& aObject, unsigned aKind, const PointerEvent& aEvent);
} // namespace

const ControllerInfo* Application::Controller(int aDevice) const {
    for (const ControllerInfo& c : _controllers) {
        // The pointer leads into _controllers, so it holds only until a controller is added or
        // removed.
        if (c.device == aDevice) return &c;
    }
    return nullptr;
}

void Application::AddController(ControllerInfo aController) {
    // A device already in the list keeps its slot; a repeated report is ignored.
    if (Controller(aController.device) != nullptr) return;
    int slot = 0;
    // Takes the lowest free slot. With slots 0, 1 and 2 in use and 1 unplugged, the next
    // controller gets 1 and the others keep theirs. A slot is therefore not an index into
    // _controllers, which stays in order of arrival.
    while (std::any_of(_controllers.begin(), _controllers.end(),
                       [slot](const ControllerInfo& c) { return c.slot == slot; }))
        ++slot;
    aController.slot = slot;
    // Logged before the move below, which takes the strings out of aController.
    Log::Write("ENGINE: controller " + std::to_string(aController.device) + " (" + aController.name + ", " +
               aController.guid + ") takes slot " + std::to_string(aController.slot));
    _controllers.push_back(std::move(aController));
}

void Application::Handle(const AppEvent& aEvent) {
    switch (aEvent.type) {
    case AppEvent::Type::PointerDown: PointerDown(aEvent.pointerId, aEvent.position); break;
    case AppEvent::Type::PointerMove: PointerMove(aEvent.pointerId, aEvent.position); break;
    case AppEvent::Type::PointerUp: PointerUp(aEvent.pointerId, aEvent.position, false); break;
    case AppEvent::Type::PointerCancel: PointerUp(aEvent.pointerId, aEvent.position, true); break;
    case AppEvent::Type::Wheel:
        // The wheel ignores captured pointers: it goes to whatever lies under the position now, or
        // to the nearest ancestor that scrolls.
        if (Object* target = HandlerOf(Raycast(aEvent.position), kPointerScroll)) {
            PointerEvent ev{PointerEvent::kMouse, aEvent.position, aEvent.position, {0, 0}, aEvent.wheel};
            Deliver(*target, kPointerScroll, ev);
        }
        break;
    case AppEvent::Type::Key:
        if (!aEvent.key.repeat) _frameLog->Key(aEvent.key.pressed);
        // Keys have no focus; each active component hears them. Only _awoken is required, so OnKey
        // can come before Start, since events are handled ahead of StartPending.
        for (Component* c : Active()) {
            if (c->IsActiveAndEnabled() && c->_awoken) c->OnKey(aEvent.key);
        }
        break;
    case AppEvent::Type::Resize: Resize(aEvent.width, aEvent.height); break;
    case AppEvent::Type::Background: SetBackground(true); break;
    case AppEvent::Type::Foreground: SetBackground(false); break;
    // The current frame still runs to its end; Run looks at the flag before the next one.
    case AppEvent::Type::Quit: _quit = true; break;
    case AppEvent::Type::ControllerAdded: AddController(aEvent.controller); break;
    case AppEvent::Type::ControllerRemoved:
        std::erase_if(_controllers,
                      [&](const ControllerInfo& c) { return c.device == aEvent.controller.device; });
        break;
    case AppEvent::Type::ContextClick: ContextClick(aEvent.position); break;
    case AppEvent::Type::FilesDropped:
        Log::Write("ENGINE: " + std::to_string(aEvent.files.size()) + " file(s) dropped onto the window");
        filesDropped.Invoke(aEvent.files);
        break;
    }
}

void Application::Resize(int aWidth, int aHeight) {
    aWidth = std::max(1, aWidth);
    aHeight = std::max(1, aHeight);
    // Headless there is no window that changes size by itself, so the off-screen target has to be
    // resized here.
    if (IsHeadless() && (aWidth != _platform->Width() || aHeight != _platform->Height())) {
        _platform->ResizeOffscreen(aWidth, aHeight);
    }
    if (aWidth == _screenWidth && aHeight == _screenHeight) return;
    _screenWidth = aWidth;
    _screenHeight = aHeight;
    // Only noted here. RunFrame tells the components once all events of the frame are handled.
    _sizeChanged = true;
}

void Application::SetBackground(bool aBackground) {
    // Repeated reports of the same state are dropped, so each OnApplicationPause call marks a real
    // change.
    if (aBackground == _inBackground) return;
    _inBackground = aBackground;
    if (aBackground) ReleaseAllPointers(); // a finger held when the app left must not stay down
    if (!aBackground) _platform->GetRenderer().InvalidateScreen(); // the window is drawn anew
    Log::Write(aBackground ? "ENGINE: sent to the background" : "ENGINE: back in the foreground");
    for (Component* c : Active()) {
        if (c->IsActiveAndEnabled() && c->_awoken) c->OnApplicationPause(aBackground);
    }
}

namespace {

// Whether an object catches pointers (see Component::RaycastVote).
bool CatchesPointers(const Object& o) {
    bool yes = false, no = false, handles = false;
    for (int i = 0; i < o.ComponentCount(); ++i) {
        const Component& c = o.ComponentAt(i);
        if (!c.enabled) continue;
        const int v = c.RaycastVote();
        yes = yes || v > 0;
        no = no || v < 0;
        handles = handles || c.HandledPointerEvents() != 0;
    }
    // One positive vote settles it. Otherwise a negative vote beats any handlers, and with no
    // votes at all having a handler is enough: a click handler alone catches, the same handler
    // beside a vote of -1 does not.
    return yes || (!no && handles);
}

void RaycastIn(Object& o, Vec2 p, Object*& aBest) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    const Rect r = o.ScreenRect();
    // Each later match replaces the earlier one. As the walk follows drawing order, the last match
    // is the one on top.
    if (CatchesPointers(o) && r.Contains(p)) aBest = &o;
    // Clipped children are not visible outside this rectangle, so they cannot be hit there.
    // Without clipChildren, a child that sticks out of its parent can still be hit.
    if (o.clipChildren && !r.Contains(p)) return;
    for (int i = 0; i < o.ChildCount(); ++i)
        RaycastIn(o.Child(i), p, aBest);
}

bool Handles(const Object& o, unsigned aKinds) {
    for (int i = 0; i < o.ComponentCount(); ++i) {
        const Component& c = o.ComponentAt(i);
        if (c.enabled && (c.HandledPointerEvents() & aKinds)) return true;
    }
    return false;
}

// The object itself or its nearest ancestor with a component handling one of aKinds.
Object* HandlerOf(Object* aHit, unsigned aKinds) {
    // This lets a label inside a button pass a press on to the button.
    for (Object* o = aHit; o; o = o->Parent()) {
        if (Handles(*o, aKinds)) return o;
    }
    return nullptr;
}

// Calls the handler of aKind on every component of aObject that handles it.
void Deliver(Object& aObject, unsigned aKind, const PointerEvent& aEvent) {
    // The targets are collected before any is called, because a handler may add or remove
    // components on this object. aKind must be a single kind: a combination matches no case below
    // and reaches nobody.
    std::vector<Component*> targets;
    for (int i = 0; i < aObject.ComponentCount(); ++i) {
        Component& c = aObject.ComponentAt(i);
        if (c.enabled && (c.HandledPointerEvents() & aKind)) targets.push_back(&c);
    }
    for (Component* c : targets) {
        switch (aKind) {
        case kPointerDown: c->OnPointerDown(aEvent); break;
        case kPointerUp: c->OnPointerUp(aEvent); break;
        case kPointerClick: c->OnPointerClick(aEvent); break;
        case kPointerDrag: c->OnDrag(aEvent); break;
        case kPointerScroll: c->OnScroll(aEvent); break;
        case kPointerContext: c->OnPointerContext(aEvent); break;
        default: break;
        }
    }
}

// An object that handles any one of these takes the whole press. PointerUp uses the same mask, so
// press and release resolve to comparable objects.
constexpr unsigned kPressKinds = kPointerDown | kPointerUp | kPointerClick;

} // namespace

Object* Application::Raycast(Vec2 aScreen) const {
    std::vector<Object*> roots;
    _scenes->CollectDrawOrder(roots);
    Object* best = nullptr;
    for (Object* root : roots)
        RaycastIn(*root, aScreen, best);
    return best;
}

int Application::PointersDown() const {
    return static_cast<int>(_pointers.size());
}

void Application::PointerDown(int aId, Vec2 aPos) {
    if (_pointers.contains(aId)) PointerUp(aId, aPos, true); // a lost release: end the old press first
    Object* hit = Raycast(aPos);
    PointerState st;
    // The three targets are looked up separately. For a button in a scrolling list, press can be
    // the button while drag is the list.
    st.press = HandlerOf(hit, kPressKinds);
    st.drag = HandlerOf(hit, kPointerDrag);
    st.context = HandlerOf(hit, kPointerContext);
    st.pressPosition = st.lastPosition = aPos;
    st.pressTime = _time;
    // Stored even when nothing was hit, so PointersDown counts it. It is stored before delivery so
    // that a handler calling ReleaseAllPointers finds this press; from here on only the local copy
    // st is used.
    _pointers[aId] = st;
    if (Object* press = st.press.Get()) {
        const PointerEvent ev{aId, aPos, aPos, {0, 0}, {0, 0}};
        Deliver(*press, kPointerDown, ev);
    }
}

void Application::PointerMove(int aId, Vec2 aPos) {
    auto it = _pointers.find(aId);
    if (it == _pointers.end()) return; // hovering: nothing listens to it
    PointerState& st = it->second;
    // Built before lastPosition is updated, so it carries the step since the last move. Pressed at
    // x = 100 and moved to 104, then 109, the second event has a delta of 5 and still reports 100
    // as the press position.
    const PointerEvent ev{aId, aPos, st.pressPosition, aPos - st.lastPosition, {0, 0}};
    st.lastPosition = aPos;
    Object* drag = st.drag.Get();
    // A drag that another object takes over (a scrolling list under a button) cancels the click.
    if (drag && drag != st.press.Get() && Vec2::Distance(aPos, st.pressPosition) > kDragThreshold) {
        // Moving back does not restore the click. When press and drag are the same object, as with
        // a slider, the distance does not matter here.
        st.clickEligible = false;
    }
    // Delivered last because a handler may release the pointers, which removes the entry st refers
    // to.
    if (drag && drag->IsActiveInHierarchy()) Deliver(*drag, kPointerDrag, ev);
}

void Application::PointerUp(int aId, Vec2 aPos, bool aCancelled) {
    auto it = _pointers.find(aId);
    if (it == _pointers.end()) return;
    // Copied and erased before any handler runs, so a handler that calls ReleaseAllPointers cannot
    // release this press a second time.
    const PointerState st = it->second;
    _pointers.erase(it);
    const PointerEvent ev{aId, aPos, st.pressPosition, aPos - st.lastPosition, {0, 0}};
    Object* press = st.press.Get();
    if (!press) return;
    // The release goes to the captured object even when the pointer left it (or it was hidden
    // meanwhile), so nothing stays pressed.
    Deliver(*press, kPointerUp, ev);
    if (aCancelled || !st.clickEligible || !press->IsActiveInHierarchy()) return;
    // The hit test is made after OnPointerUp, so it sees what that handler changed. Handlers are
    // compared, not the objects hit: pressing a button's label and releasing on its background is
    // still a click.
    if (HandlerOf(Raycast(aPos), kPressKinds) == press) Deliver(*press, kPointerClick, ev);
}

void Application::ContextClick(Vec2 aPos) {
    if (Object* target = HandlerOf(Raycast(aPos), kPointerContext)) {
        const PointerEvent ev{PointerEvent::kMouse, aPos, aPos, {0, 0}, {0, 0}};
        Deliver(*target, kPointerContext, ev);
    }
}

void Application::CheckLongPresses() {
    // A press held still long enough goes to its context handler once; its release clicks nothing.
    for (auto& [id, st] : _pointers) {
        // The small tolerance absorbs rounding in the summed frame times: 36 frames of 1/60 s
        // should count as 0.6 s.
        if (st.contextSent || !st.clickEligible || _time - st.pressTime + 1e-9 < kLongPressSeconds) continue;
        if (Vec2::Distance(st.lastPosition, st.pressPosition) > kDragThreshold) continue;
        Object* target = st.context.Get();
        // With nothing to take a context press, the flags stay untouched and a long hold still
        // ends as an ordinary click.
        if (target == nullptr || !target->IsActiveInHierarchy()) continue;
        // Both flags are set before delivery. If the handler releases the pointers, PointerUp then
        // finds clickEligible already false, and st no longer exists after the call.
        st.contextSent = true;
        st.clickEligible = false;
        const PointerEvent ev{id, st.lastPosition, st.pressPosition, {0, 0}, {0, 0}};
        Deliver(*target, kPointerContext, ev);
        break; // the handler may have changed the pointers (a dialog that releases them)
    }
}

void Application::PushSystemFileDrop(const std::vector<std::string>& aFiles) {
    backend::Platform::PushFileDrop(aFiles);
}

void Application::ReleaseAllPointers() {
    // Works from a copy because PointerUp erases entries and its handlers may remove more; an id
    // that is already gone is ignored there.
    std::vector<std::pair<int, Vec2>> held;
    for (const auto& [id, st] : _pointers)
        held.emplace_back(id, st.lastPosition);
    for (const auto& [id, pos] : held)
        PointerUp(id, pos, true);
}

} // namespace octopad::engine
