// A headless Octopad for screen-flow tests: the engine's test driver with the application on
// it, the built games as the resource store, and helpers that step frames for a while (the
// play screen runs one emulated frame on each step's tick) or until something holds.
#pragma once

#include "app/BuiltInGames.h"
#include "app/OctopadApp.h"
#include "app/navigation/Navigator.h"
#include "app/screens/PlayScreen.h"
#include "app/ui/ThumbGrid.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/TestDriver.h"
#include "engine/Texture.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace octopad::app::test {

inline std::string ResourcesDir() {
    return std::string(OCTOPAD_BINARY_DIR) + "/resources";
}

inline bool HaveGame(const std::string& aName) {
    return std::filesystem::exists(ResourcesDir() + "/" + aName + ".nes");
}

// The first game of the list whose image and thumbnail the build made, or "".
inline std::string FirstBuiltGame() {
    for (const std::string& name : BuiltInGames::AllGames())
        if (HaveGame(name) && std::filesystem::exists(ResourcesDir() + "/" + name + "_thumb.png"))
            return name;
    return "";
}

// The build makes the games (OCTOPAD_WITH_GAMES): a missing one is a failure of the build, not
// a reason to skip. Only a build configured without games skips.
#ifdef OCTOPAD_WITH_GAMES
#define NEED_BUILT_GAME(aVar)                                                                                \
    const std::string aVar = ::octopad::app::test::FirstBuiltGame();                                         \
    if (aVar.empty())                                                                                        \
    GTEST_FAIL() << "the build's games are missing from " << ::octopad::app::test::ResourcesDir()
#else
#define NEED_BUILT_GAME(aVar)                                                                                \
    const std::string aVar = ::octopad::app::test::FirstBuiltGame();                                         \
    if (aVar.empty()) GTEST_SKIP() << "configured without the built-in games (OCTOPAD_GAMES=OFF)"
#endif

class AppDriver {
  public:
    explicit AppDriver(int aWidth = 540, int aHeight = 960, std::string aDataPath = "")
        : driver(Options(aWidth, aHeight, std::move(aDataPath))) {
        Start();
    }
    ~AppDriver() { app.reset(); }

    mutable engine::TestDriver driver;
    std::unique_ptr<OctopadApp> app;

    void Start() {
        app = std::make_unique<OctopadApp>(driver.App());
        app->Start();
        driver.Step(3);
    }
    // Destroys the application object and starts a new one on the same data folder.
    void Restart() {
        app.reset();
        driver.Restart();
        Start();
    }
    PlayScreen* Play() const { return app->ActivePlayScreen(); }
    std::string Data(const std::string& aFile) const { return driver.DataPath() + "/" + aFile; }

    // Steps frames for about aSeconds of real time.
    void RunFor(double aSeconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(aSeconds);
        while (std::chrono::steady_clock::now() < end) {
            driver.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
    }
    // Steps until the play screen has emulated aFrames more frames (true), or aSeconds of real
    // time passed or no game plays (false): on a loaded machine a second of real time holds
    // fewer frames.
    bool RunFrames(int64_t aFrames, double aSeconds = 10.0) {
        driver.Step(1); // input given before this call reaches the game before the count starts
        PlayScreen* play = Play();
        if (!play) return false;
        const int64_t end = play->FrameCount() + aFrames;
        return RunUntil([&] { return play->FrameCount() >= end; }, aSeconds);
    }
    // Steps until aCondition holds (true) or aSeconds of real time passed (false).
    bool RunUntil(const std::function<bool()>& aCondition, double aSeconds = 5.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(aSeconds);
        while (std::chrono::steady_clock::now() < end) {
            if (aCondition()) return true;
            driver.Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return aCondition();
    }
    // The play screen's picture (the texture the screen shows), as 0xAARRGGBB values.
    std::vector<uint32_t> Picture() const {
        PlayScreen* play = Play();
        return play ? play->PictureTexture()->Pixels() : std::vector<uint32_t>{};
    }
    // An object of the screen on top (the active scene), else of any loaded scene.
    engine::Object* Find(const std::string& aName) const {
        if (engine::Scene* top = driver.App().Scenes().GetActiveScene()) {
            if (engine::Object* o = top->Find(aName)) return o;
        }
        return driver.Find(aName);
    }
    engine::Vec2 CenterOf(const std::string& aName) const {
        engine::Object* o = Find(aName);
        return o ? o->ScreenRect().Center() : engine::Vec2{-1, -1};
    }
    // A click on an object of the top screen, then two frames. False when it is not shown.
    bool Tap(const std::string& aName) {
        engine::Object* o = Find(aName);
        if (o == nullptr || !o->IsActiveInHierarchy()) return false;
        // A card of a grid scrolled out of sight: scroll to it first, as a user would.
        for (engine::Object* up = o->Parent(); up != nullptr; up = up->Parent()) {
            if (auto* grid = up->GetComponent<ThumbGrid>()) {
                grid->Reveal(*o);
                driver.Step(1);
                break;
            }
        }
        driver.ClickAt(o->ScreenRect().Center());
        driver.Step(2);
        return true;
    }
    // Holds a keypad button for aSeconds.
    void Hold(const std::string& aName, double aSeconds) {
        driver.Down(CenterOf(aName));
        RunFor(aSeconds);
        driver.Up(CenterOf(aName));
    }

  private:
    static engine::TestDriver::Options Options(int aWidth, int aHeight, std::string aDataPath) {
        engine::TestDriver::Options options;
        options.width = aWidth;
        options.height = aHeight;
        options.resourcesPath = ResourcesDir();
        if (!aDataPath.empty()) {
            options.dataPath = std::move(aDataPath);
            options.keepData = true;
        }
        return options;
    }
};

// Share of pixels that differ between two pictures of the same size (1 when sizes differ).
inline double Difference(const std::vector<uint32_t>& aA, const std::vector<uint32_t>& aB) {
    if (aA.size() != aB.size() || aA.empty()) return 1.0;
    size_t diff = 0;
    for (size_t i = 0; i < aA.size(); ++i)
        diff += aA[i] != aB[i];
    return double(diff) / double(aA.size());
}

inline size_t NonBlack(const std::vector<uint32_t>& aPixels) {
    size_t n = 0;
    for (uint32_t p : aPixels)
        n += (p & 0x00FFFFFFu) != 0;
    return n;
}

} // namespace octopad::app::test
