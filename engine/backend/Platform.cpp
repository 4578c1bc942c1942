// SDL platform backend: start-up, window or off-screen target, event translation.
// Does: one resizable window with a 2D renderer (accelerated, falling back to software);
// headless mode drawing into an off-screen surface with the software renderer and no video
// driver at all; with no display, a refusal (not SDL's invisible offscreen or dummy window,
// unless SDL_VIDEODRIVER asks for one); mouse (left button) as pointer -1 and each touch
// finger as its own pointer 0, 1, 2, ...; keyboard keys; game controllers with hot-plugging
// (buttons, and the left stick as the direction keys; each plugged in and out as an event
// with its GUID); minimise/restore and the system's background/foreground events; quit.
// Does not yet: text input, several windows, high-DPI drawables (the window's pixels are
// the screen's pixels).
#include "engine/backend/Platform.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "common/Log.h"
#include "engine/PointerEvent.h"
#include "engine/backend/Renderer.h"

namespace octopad::engine::backend {

namespace {

Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    default: return Key::Unknown;
    }
}

Key MapPadButton(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B: return Key::PadB;
    case SDL_CONTROLLER_BUTTON_X: return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::PadY;
    case SDL_CONTROLLER_BUTTON_BACK: return Key::PadBack;
    case SDL_CONTROLLER_BUTTON_GUIDE: return Key::PadGuide;
    case SDL_CONTROLLER_BUTTON_START: return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Key::PadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Key::PadRightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::PadRight;
    default: return Key::Unknown;
    }
}

// Whether SDL_VIDEODRIVER (or the same hint) names aDriver among its comma-separated choices.
bool DriverRequested(const char* aDriver) {
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (wanted == nullptr) return false;
    const std::string list = wanted;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), aDriver) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The OpenGL implementation behind a renderer just made (its context is current), or "" when
// the renderer does not draw with OpenGL.
std::string OpenGlName(SDL_Renderer* aRenderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(aRenderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0)
        return {};
    if (SDL_GL_GetCurrentContext() == nullptr) return {};
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// OpenGL drawn by the processor (no graphics card: a virtual machine, a remote or virtual
// display). Through it each frame costs several times what SDL's software renderer does.
bool SoftwareOpenGl(const std::string& aName) {
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
        if (aName.find(soft) != std::string::npos) return true;
    }
    return false;
}

// The stick counts as a direction past half way and lets go below a quarter, so a resting
// stick does not chatter.
constexpr int kStickPress = 16384;
constexpr int kStickRelease = 8192;

} // namespace

struct Platform::Impl {
    SDL_Window* window = nullptr;
    Uint32 subsystems = 0;
    bool minimised = false;
    std::map<SDL_FingerID, int> fingers; // SDL finger -> our pointer id
    struct Pad {
        SDL_GameController* controller = nullptr;
        int stickX = 0; // -1, 0, +1: the direction the stick holds
        int stickY = 0;
        bool triggers[2] = {false, false}; // left, right: past half their travel
        std::vector<Key> held;
    };
    std::map<SDL_JoystickID, Pad> pads;
    // A drop under way: the files SDL reported between its begin and complete events.
    bool dropping = false;
    std::vector<std::string> dropped;

    int FreeFingerId() const {
        for (int id = 0;; ++id) {
            bool used = false;
            for (const auto& [f, p] : fingers)
                used = used || p == id;
            if (!used) return id;
        }
    }
};

Platform::Platform() : _impl(std::make_unique<Impl>()) {}

Platform::~Platform() {
    _renderer.reset();
    for (auto& [id, pad] : _impl->pads)
        SDL_GameControllerClose(pad.controller);
    if (_impl->window) SDL_DestroyWindow(_impl->window);
    if (_impl->subsystems) SDL_QuitSubSystem(_impl->subsystems);
}

bool Platform::Init(const Options& aOptions, std::string& aError) {
    _headless = aOptions.headless;
    _width = std::max(1, aOptions.width);
    _height = std::max(1, aOptions.height);
    // Touches are pointers of their own and the mouse is one more: no synthesised copies.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (_headless) {
        // No video driver is needed to draw into a surface; SDL's null audio driver keeps
        // the audio thread running without a sound card (the environment may choose another).
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        _impl->subsystems = SDL_INIT_EVENTS;
    } else {
        _impl->subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;
    }
    if (SDL_InitSubSystem(_impl->subsystems) != 0) {
        aError = std::string("SDL could not start: ") + SDL_GetError();
        _impl->subsystems = 0;
        return false;
    }
    SDL_version linked;
    SDL_GetVersion(&linked);
    Log::Write("ENGINE: SDL " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
               std::to_string(linked.patch) +
               (_headless ? ", headless"
                          : std::string(", video driver ") +
                                (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none")));
    // Without a display SDL falls back to a driver that draws nowhere: the window would be
    // invisible and the program would seem to hang. Only a user who asks for it gets it.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !_headless && driver != nullptr &&
        (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0) &&
        !DriverRequested(driver)) {
        aError = std::string("no display was found (SDL could start only its ") + driver +
                 " video driver, which shows nothing); run it in a desktop session, or add --headless to run "
                 "without a window";
        _noDisplay = true;
        SDL_QuitSubSystem(_impl->subsystems);
        _impl->subsystems = 0;
        return false;
    }

    if (_headless) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!r) {
            aError = std::string("cannot create the off-screen renderer: ") + SDL_GetError();
            if (surface) SDL_FreeSurface(surface);
            return false;
        }
        _renderer = std::make_unique<Renderer>(r, surface, _width, _height);
        return true;
    }

    Uint32 flags = SDL_WINDOW_SHOWN | (aOptions.resizable ? SDL_WINDOW_RESIZABLE : 0);
    _impl->window = SDL_CreateWindow(aOptions.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     _width, _height, flags);
    if (_impl->window && (aOptions.minWidth > 0 || aOptions.minHeight > 0))
        SDL_SetWindowMinimumSize(_impl->window, aOptions.minWidth, aOptions.minHeight);
    if (!_impl->window) {
        aError = std::string("cannot open a window: ") + SDL_GetError() +
                 " (is a display available? use --headless to run without one)";
        return false;
    }
    SDL_Renderer* r =
        SDL_CreateRenderer(_impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Unless the user chose a render driver (SDL_RENDER_DRIVER), OpenGL that the processor draws
    // gives way to SDL's software renderer on the window's own pixels.
    const std::string gl =
        r != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr ? OpenGlName(r) : "";
    if (SoftwareOpenGl(gl)) {
        SDL_DestroyRenderer(r);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(_impl->window, -1, SDL_RENDERER_SOFTWARE);
        Log::Write("ENGINE: OpenGL is drawn by the processor (" + gl +
                   "): drawing with SDL's software renderer");
    }
    if (!r) r = SDL_CreateRenderer(_impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        aError = std::string("cannot create a renderer for the window: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) Log::Write(std::string("ENGINE: renderer ") + info.name);
    SDL_GetRendererOutputSize(r, &_width, &_height);
    _renderer = std::make_unique<Renderer>(r, nullptr, _width, _height);
    return true;
}

bool Platform::SetFullscreen(bool aFullscreen, std::string& aError) {
    if (_headless || _impl->window == nullptr) {
        _fullscreen = aFullscreen; // recorded: there is no window to change
        return true;
    }
    if (SDL_SetWindowFullscreen(_impl->window, aFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        aError = SDL_GetError();
        return false;
    }
    _fullscreen = aFullscreen;
    return true;
}

void Platform::ResizeOffscreen(int aWidth, int aHeight) {
    if (!_headless) return;
    _width = std::max(1, aWidth);
    _height = std::max(1, aHeight);
    _renderer.reset();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    _renderer = std::make_unique<Renderer>(r, surface, _width, _height);
}

void Platform::PollEvents(std::vector<AppEvent>& aOut) {
    SDL_Event e;
    auto push = [&aOut](AppEvent ev) { aOut.push_back(std::move(ev)); };
    while (SDL_PollEvent(&e)) {
        AppEvent ev;
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            ev.type = AppEvent::Type::Quit;
            push(ev);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            ev.type = AppEvent::Type::Background;
            push(ev);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            ev.type = AppEvent::Type::Foreground;
            push(ev);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && _renderer) {
                int w = 0, h = 0;
                if (SDL_GetRendererOutputSize(SDL_GetRenderer(_impl->window), &w, &h) == 0 && w > 0 &&
                    h > 0) {
                    _width = w;
                    _height = h;
                    _renderer->SetSize(w, h);
                    ev.type = AppEvent::Type::Resize;
                    ev.width = w;
                    ev.height = h;
                    push(ev);
                }
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && _renderer) {
                _renderer->InvalidateScreen(); // the window's pixels must be drawn again
            } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                _impl->minimised = true;
                ev.type = AppEvent::Type::Background;
                push(ev);
            } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                        e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                       _impl->minimised) {
                _impl->minimised = false;
                ev.type = AppEvent::Type::Foreground;
                push(ev);
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (_renderer) _renderer->InvalidateAll(); // the cached interface is lost
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            if (e.button.button == SDL_BUTTON_RIGHT && e.type == SDL_MOUSEBUTTONDOWN) {
                ev.type = AppEvent::Type::ContextClick;
                ev.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
                push(ev);
                break;
            }
            if (e.button.button != SDL_BUTTON_LEFT) break;
            ev.type = e.type == SDL_MOUSEBUTTONDOWN ? AppEvent::Type::PointerDown : AppEvent::Type::PointerUp;
            ev.pointerId = PointerEvent::kMouse;
            ev.position = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
            push(ev);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            ev.type = AppEvent::Type::PointerMove;
            ev.pointerId = PointerEvent::kMouse;
            ev.position = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            push(ev);
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            ev.type = AppEvent::Type::Wheel;
            ev.position = {static_cast<float>(mx), static_cast<float>(my)};
            ev.wheel = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
            push(ev);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = _impl->fingers.find(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                if (it == _impl->fingers.end())
                    it = _impl->fingers.emplace(e.tfinger.fingerId, _impl->FreeFingerId()).first;
                ev.type = AppEvent::Type::PointerDown;
            } else {
                if (it == _impl->fingers.end()) break; // a finger that went down before we started
                ev.type = e.type == SDL_FINGERUP ? AppEvent::Type::PointerUp : AppEvent::Type::PointerMove;
            }
            ev.pointerId = it->second;
            // SDL gives touch positions normalised to the window.
            ev.position = {e.tfinger.x * static_cast<float>(_width),
                           e.tfinger.y * static_cast<float>(_height)};
            if (e.type == SDL_FINGERUP) _impl->fingers.erase(it);
            push(ev);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key k = MapKey(e.key.keysym.sym);
            if (k == Key::Unknown) break;
            ev.type = AppEvent::Type::Key;
            ev.key = {k, e.type == SDL_KEYDOWN, e.key.repeat != 0, KeyEvent::kKeyboard,
                      (e.key.keysym.mod & KMOD_ALT) != 0};
            push(ev);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                Log::Write(std::string("ENGINE: a game controller was plugged in but cannot be opened: ") +
                           SDL_GetError());
                break;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (_impl->pads.contains(id)) {
                SDL_GameControllerClose(c); // already open (SDL reports present pads at start too)
                break;
            }
            _impl->pads[id].controller = c;
            const char* name = SDL_GameControllerName(c);
            char guid[33] = {};
            SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(SDL_GameControllerGetJoystick(c)), guid,
                                      sizeof guid);
            Log::Write(std::string("ENGINE: game controller connected: ") + (name ? name : "unnamed"));
            ev.type = AppEvent::Type::ControllerAdded;
            ev.controller.device = static_cast<int>(id);
            ev.controller.guid = guid;
            ev.controller.name = name ? name : "Controller";
            push(ev);
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = _impl->pads.find(e.cdevice.which);
            if (it == _impl->pads.end()) break;
            // Let go of everything it held so no button stays down.
            for (Key k : it->second.held) {
                ev.type = AppEvent::Type::Key;
                ev.key = {k, false, false, static_cast<int>(it->first)};
                push(ev);
            }
            ev.type = AppEvent::Type::ControllerRemoved;
            ev.controller.device = static_cast<int>(it->first);
            push(ev);
            SDL_GameControllerClose(it->second.controller);
            _impl->pads.erase(it);
            Log::Write("ENGINE: game controller disconnected");
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = _impl->pads.find(e.cbutton.which);
            const Key k = MapPadButton(e.cbutton.button);
            if (it == _impl->pads.end() || k == Key::Unknown) break;
            auto& held = it->second.held;
            std::erase(held, k);
            if (e.type == SDL_CONTROLLERBUTTONDOWN) held.push_back(k);
            ev.type = AppEvent::Type::Key;
            ev.key = {k, e.type == SDL_CONTROLLERBUTTONDOWN, false, static_cast<int>(e.cbutton.which)};
            push(ev);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = _impl->pads.find(e.caxis.which);
            if (it == _impl->pads.end()) break;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
                // A trigger (0 up to 32767) is a key: down past half its travel, up again under
                // a quarter, so a trigger held near half does not chatter.
                const bool right = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
                bool& down = it->second.triggers[right ? 1 : 0];
                const bool next = down ? e.caxis.value >= kStickRelease : e.caxis.value > kStickPress;
                if (next == down) break;
                down = next;
                const Key k = right ? Key::PadRightTrigger : Key::PadLeftTrigger;
                if (next)
                    it->second.held.push_back(k);
                else
                    std::erase(it->second.held, k);
                ev.type = AppEvent::Type::Key;
                ev.key = {k, next, false, static_cast<int>(e.caxis.which)};
                push(ev);
                break;
            }
            const bool isX = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            if (!isX && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) break;
            int& dir = isX ? it->second.stickX : it->second.stickY;
            const int v = e.caxis.value;
            int next = dir;
            if (v > kStickPress)
                next = 1;
            else if (v < -kStickPress)
                next = -1;
            else if (v < kStickRelease && v > -kStickRelease)
                next = 0;
            if (next == dir) break;
            const Key neg = isX ? Key::PadLeft : Key::PadUp, pos = isX ? Key::PadRight : Key::PadDown;
            auto& held = it->second.held;
            const int device = static_cast<int>(e.caxis.which);
            if (dir != 0) {
                const Key k = dir < 0 ? neg : pos;
                std::erase(held, k);
                ev.type = AppEvent::Type::Key;
                ev.key = {k, false, false, device};
                push(ev);
            }
            if (next != 0) {
                const Key k = next < 0 ? neg : pos;
                held.push_back(k);
                ev.type = AppEvent::Type::Key;
                ev.key = {k, true, false, device};
                push(ev);
            }
            dir = next;
            break;
        }
        case SDL_DROPBEGIN: _impl->dropping = true; break;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) {
                _impl->dropped.emplace_back(e.drop.file);
                SDL_free(e.drop.file);
            }
            break;
        case SDL_DROPTEXT:
            if (e.drop.file != nullptr) SDL_free(e.drop.file); // text, not a file: nothing to add
            break;
        case SDL_DROPCOMPLETE:
            _impl->dropping = false;
            if (!_impl->dropped.empty()) {
                ev.type = AppEvent::Type::FilesDropped;
                ev.files = std::move(_impl->dropped);
                _impl->dropped.clear();
                push(ev);
            }
            break;
        default: break;
        }
    }
    // Files that came without a begin and complete around them (older systems send each file
    // alone) are one drop when they arrived together.
    if (!_impl->dropping && !_impl->dropped.empty()) {
        AppEvent ev;
        ev.type = AppEvent::Type::FilesDropped;
        ev.files = std::move(_impl->dropped);
        _impl->dropped.clear();
        aOut.push_back(std::move(ev));
    }
}

void Platform::PushFileDrop(const std::vector<std::string>& aFiles) {
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    SDL_PushEvent(&e);
    for (const std::string& file : aFiles) {
        e = {};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(file.c_str()); // SDL's queue hands it on; PollEvents frees it
        if (SDL_PushEvent(&e) != 1) SDL_free(e.drop.file);
    }
    e = {};
    e.type = SDL_DROPCOMPLETE;
    SDL_PushEvent(&e);
}

double Platform::Now() {
    static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
}

void Platform::Sleep(double aSeconds) {
    if (aSeconds > 0) SDL_Delay(static_cast<Uint32>(aSeconds * 1000.0));
}

void Platform::SleepUntil(double aTime) {
    // SDL_Delay sleeps whole milliseconds: the last part is waited out in short sleeps.
    for (double left = aTime - Now(); left > 0; left = aTime - Now()) {
        if (left > 0.002)
            SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

std::string Platform::PrefPath(const std::string& aOrg, const std::string& aApp) {
    char* p = SDL_GetPrefPath(aOrg.c_str(), aApp.c_str());
    if (!p) return {};
    std::string path(p);
    SDL_free(p);
    return path;
}

std::string Platform::BasePath() {
    char* p = SDL_GetBasePath();
    if (!p) return {};
    std::string path(p);
    SDL_free(p);
    return path;
}

} // namespace octopad::engine::backend
