// octopad: the application. Init, loop, shut down in reverse.
//
//   octopad [--data DIR] [--resources DIR] [--size WxH] [--headless] [FILE...]
//   octopad --headless --soak SECONDS GAME [--skip-alternate]
//
// FILE...: game files (.nes, or .zip archives of them) added to the library before the game list
// opens, through the same path as a drop onto the window; one file holding one game starts that
// game at once. A file that is refused is told on the standard error and on the game list.
// Without a display (and without --headless) it says so and exits with status 2.
// The soak command plays GAME for SECONDS of real time with sound on (not stored) and prints
// the frames run, the audio ring's underruns, overruns and fill range, the most sound buffered
// in milliseconds with the blocks the reader dropped or repeated to bound it, and the CPU time.
#include "app/GameCollection.h"
#include "app/OctopadApp.h"
#include "app/audio/SoundOutput.h"
#include "app/navigation/Navigator.h"
#include "app/navigation/PlayPage.h"
#include "app/screens/PlayScreen.h"
#include "app/storage/InstanceLock.h"
#include "common/CircularBuffer.h"
#include "common/Log.h"
#include "engine/Application.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace octopad;

namespace {

const char* HELP = "usage: octopad [--data DIR] [--resources DIR] [--size WxH] [--headless] [FILE...]\n"
                   "       octopad --headless --soak SECONDS GAME [--skip-alternate]\n"
                   "Plays NES games: the built-in ones and those added to its library. Each FILE (an\n"
                   "iNES image .nes, or a .zip holding images) is added; a single game starts at once.\n"
                   "The data folder keeps the library, saves and settings.\n";

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Plays one game headless in real time and reports how the sound ring fared.
int Soak(engine::Application& aApp, app::OctopadApp& aOctopad, double aSeconds, const std::string& aGame,
         bool aDrawEvery) {
    aOctopad.Manager().Preload([] { return true; }, nullptr); // sound on for this run only
    aOctopad.Manager().GoTo(std::make_unique<app::PlayPage>(aGame), true);
    aApp.RunFrame(1.0 / 60);
    aApp.RunFrame(1.0 / 60);
    app::PlayScreen* screen = aOctopad.ActivePlayScreen();
    if (screen == nullptr || !screen->GameReady()) {
        std::cerr << "octopad: cannot start the game " << aGame << "\n";
        return 2;
    }
    screen->SetDrawEveryFrame(aDrawEvery);
    // Let the ring settle for a second, then measure.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < settle) {
        aApp.RunFrame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (screen->Audio() != nullptr) screen->Audio()->ResetStats();
    const int64_t frames0 = screen->FrameCount();
    const double cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(aSeconds);
    auto next = start;
    while (std::chrono::steady_clock::now() < end) {
        aApp.RunFrame(1.0 / 60);
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpu0;
    const int64_t frames = screen->FrameCount() - frames0;
    std::printf("soak %s: %.1f s, %lld frames (%.2f per second), draw %s frame\n", aGame.c_str(), wall,
                static_cast<long long>(frames), frames / wall, aDrawEvery ? "every" : "every second");
    if (screen->Audio() != nullptr) {
        const auto s = screen->Audio()->GetStats();
        std::printf("audio: %llu blocks, %llu underruns, %llu overruns (pairs dropped), ring fill %d..%d of "
                    "%d floats\n",
                    static_cast<unsigned long long>(s.blocks), static_cast<unsigned long long>(s.underruns),
                    static_cast<unsigned long long>(s.droppedPairs), s.minFill, s.maxFill,
                    app::SoundOutput::RING_FLOATS);
        std::printf("sound latency: fill at most %.1f ms (lowest %.1f ms), %llu blocks dropped, %llu blocks "
                    "repeated to hold it\n",
                    app::SoundOutput::Stats::Milliseconds(s.maxFill),
                    app::SoundOutput::Stats::Milliseconds(s.minFill),
                    static_cast<unsigned long long>(s.droppedBlocks),
                    static_cast<unsigned long long>(s.repeatedBlocks));
    }
    std::printf("cpu: %.2f s for %.1f s (%.1f %% of one core)%s\n", cpu, wall, 100.0 * cpu / wall,
                screen->Crashed() ? ", the game crashed" : "");
    return screen->Crashed() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    engine::AppConfig config;
    std::string error;
    if (!engine::AppConfig::ParseArgs(argc, argv, config, error)) {
        std::cerr << "octopad: " << error << "\n" << HELP;
        return 2;
    }
    double soakSeconds = 0;
    std::string soakGame;
    bool drawEvery = true; // --skip-alternate: the picture of every second frame only
    std::vector<std::filesystem::path> files;
    bool optionsEnded = false; // after "--" every argument is a file
    for (size_t i = 0; i < config.extraArgs.size(); ++i) {
        const std::string& arg = config.extraArgs[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << HELP;
            return 0;
        } else if (arg == "--soak" && i + 2 < config.extraArgs.size()) {
            try {
                soakSeconds = std::stod(config.extraArgs[i + 1]);
            } catch (const std::exception&) {
                soakSeconds = 0;
            }
            soakGame = config.extraArgs[i + 2];
            i += 2;
            if (!(soakSeconds > 0)) {
                std::cerr << "octopad: --soak needs a number of seconds and a game name\n";
                return 2;
            }
        } else if (arg == "--skip-alternate") {
            drawEvery = false;
        } else {
            std::cerr << "octopad: unknown option " << arg << "\n" << HELP;
            return 2;
        }
    }
    config.minWidth = config.minHeight = app::OctopadApp::MIN_WINDOW_SIDE;
    if (config.width < config.minWidth || config.height < config.minHeight) {
        std::cerr << "octopad: --size " << config.width << "x" << config.height
                  << " is too small: the window is at least " << config.minWidth << "x" << config.minHeight
                  << "\n";
        return 2;
    }
    if (!soakGame.empty() && !config.headless) {
        std::cerr << "octopad: --soak runs headless; add --headless\n";
        return 2;
    }
    if (!soakGame.empty() && !files.empty()) {
        std::cerr << "octopad: --soak plays a built-in game; it takes no files (" << files.front().string()
                  << ")\n";
        return 2;
    }

    // The data folder first, so that the log file is open before the engine starts and its
    // start-up lines (SDL version, video driver, renderer) reach it; then SDL and the window. A
    // failure here is told in one line.
    engine::Application app(config);
    if (!app.OpenDataFolder(error)) {
        std::cerr << "octopad: " << error << "\n";
        return 1;
    }
    // One instance per data folder, so that two never write the same saves and settings.
    app::InstanceLock instance;
    if (!instance.Acquire(app.DataPath(), error)) {
        std::cerr << "octopad: " << error << "\n";
        return 1;
    }
    // One log file in the data folder for every line of the core, the engine and the app.
    auto log = std::make_shared<std::ofstream>(app.DataPathWithSeparator() + "octopad.log", std::ios::app);
    auto logLock = std::make_shared<std::mutex>();
    auto sink = [log, logLock](const std::string& aLine) {
        std::lock_guard<std::mutex> guard(*logLock);
        if (*log) *log << aLine << std::endl;
    };
    Log::SetSink(sink);
    if (!app.Init(error)) {
        std::cerr << "octopad: " << error << "\n";
        Log::SetSink(nullptr);
        return app.NoDisplay() ? 2 : 1;
    }

    int status;
    {
        app::OctopadApp octopad(app);
        if (!soakGame.empty()) {
            status = Soak(app, octopad, soakSeconds, soakGame, drawEvery);
        } else {
            // Files named on the command line go the way of a drop; one game among them starts.
            std::string first;
            if (!files.empty()) {
                const app::GameCollection::AddResult added = octopad.AddFiles(files);
                for (const std::string& refusal : added.refusals)
                    std::cerr << "octopad: " << refusal << "\n";
                if (files.size() == 1 && added.games.size() == 1) first = added.games.front();
            }
            octopad.Start(first);
            status = app.Run();
        }
    } // screens stop their threads and keep their saves before the engine shuts down
    Log::SetSink(nullptr);
    return status;
}
