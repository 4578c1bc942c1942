// The application in a real SDL window for the drop test: once the game list is up, a drop of
// the files named on the command line is put into SDL's event queue as the window system
// reports one (its begin, each file, its complete), and the program waits for the game list to
// show the new game's tile. It prints "added <game>" and saves its own screenshot to
// <out>/drop-shot.png, or says what it saw instead; it gives up after 20 s.
//   drop-window-test OUT_FOLDER FILE...
#include "app/OctopadApp.h"
#include "app/screens/GameListScreen.h"
#include "engine/Application.h"
#include "engine/Object.h"
#include "engine/SceneManager.h"
#include "engine/Texture.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace octopad;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: drop-window-test OUT_FOLDER FILE...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::vector<std::string> files(argv + 2, argv + argc);
    engine::AppConfig config;
    config.title = "Octopad drop test";
    config.dataPath = out + "/data";
    config.resourcesPath = std::string(OCTOPAD_BINARY_DIR) + "/resources";
    engine::Application app(config);
    std::string error;
    if (!app.Init(error)) {
        std::fprintf(stderr, "drop test: %s\n", error.c_str());
        return 1;
    }
    int status = 1;
    {
        app::OctopadApp octopad(app);
        octopad.Start();
        bool dropped = false;
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(20) && !app.IsQuitting()) {
            app.RunFrame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
            if (!dropped && app.Scenes().Find("ListGame") != nullptr && app.FrameCount() > 30) {
                app.PushSystemFileDrop(files);
                dropped = true;
                continue;
            }
            const auto& entries = octopad.Games().Library().entries();
            if (!dropped || entries.empty() ||
                app.Scenes().Find("Game_" + entries.front().gameName) == nullptr)
                continue;
            for (int i = 0; i < 5; ++i)
                app.RunFrame(1.0 / 60);
            const auto png = app.Screenshot()->EncodeToPNG();
            std::ofstream(out + "/drop-shot.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            std::printf("added %s\n", entries.front().gameName.c_str());
            status = 0;
            break;
        }
        if (status != 0)
            std::printf("no tile for a dropped game within 20 s (%s drop pushed, %zu games in the library)\n",
                        dropped ? "a" : "no", octopad.Games().Library().entries().size());
    }
    return status;
}
