// The SDL side of the application: SDL start-up and shutdown, the window (or, headless, an
// off-screen picture), the renderer, and the translation of SDL's events into AppEvents.
// No SDL type appears in this header.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AppEvent.h"

namespace octopad::engine::backend {

class Renderer;

class Platform {
  public:
    struct Options {
        std::string title = "Octopad";
        int width = 540;
        int height = 960;
        bool headless = false;
        bool resizable = true;
        int minWidth = 0; // the smallest window (0: no limit)
        int minHeight = 0;
    };

    Platform();
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // False with a message in aError when SDL or the window cannot start. With a window, SDL's
    // stand-in video drivers (offscreen, dummy), which it falls back to when there is no
    // display, are refused unless SDL_VIDEODRIVER names them: then NoDisplay() is true.
    bool Init(const Options& aOptions, std::string& aError);
    bool IsHeadless() const { return _headless; }
    bool NoDisplay() const { return _noDisplay; }

    // Appends the events SDL has queued (none in headless mode, but those pushed there).
    void PollEvents(std::vector<AppEvent>& aOut);
    // Puts a drop of aFiles into SDL's event queue as the window system reports one (its
    // begin, each file, its complete), for tests of the real event path.
    static void PushFileDrop(const std::vector<std::string>& aFiles);
    Renderer& GetRenderer() { return *_renderer; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Desktop fullscreen (the desktop's size, no mode change) or back to the window; headless it
    // is only recorded. False with SDL's message when the window could not change.
    bool SetFullscreen(bool aFullscreen, std::string& aError);
    bool IsFullscreen() const { return _fullscreen; }
    // Headless: a new size for the off-screen picture (a window resizes by itself).
    void ResizeOffscreen(int aWidth, int aHeight);

    // A monotonic clock in seconds, a sleep, and a sleep until a time of that clock (returns
    // at it or shortly after, never before).
    static double Now();
    static void Sleep(double aSeconds);
    static void SleepUntil(double aTime);
    // SDL's per-user writable folder for this application (created), or empty on failure.
    static std::string PrefPath(const std::string& aOrg, const std::string& aApp);
    // The folder of the executable (with a trailing separator), or empty when unknown.
    static std::string BasePath();

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::unique_ptr<Renderer> _renderer;
    bool _headless = false;
    bool _noDisplay = false;
    bool _fullscreen = false;
    int _width = 0;
    int _height = 0;
};

} // namespace octopad::engine::backend
