// A tiny scene in a real SDL window for the real-window test: a dark screen with one button.
// Clicking the button turns the background green; the program then saves its own
// screenshot to <out>/demo-shot.png, prints "clicked" and quits after a second (time for
// the test to take a screenshot of the X display). Without a click it gives up after 20 s.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Texture.h"

using namespace octopad::engine;

namespace {

// Counts frames after the click, then saves and quits; quits by itself when nobody clicks.
struct Watch : Component {
    bool clicked = false;
    int framesSinceClick = 0;
    std::string out;
    explicit Watch(std::string aOut) : out(std::move(aOut)) {}
    void Update() override {
        if (!clicked) {
            if (App().Time() > 20.0) {
                std::puts("no click within 20 s");
                App().Quit();
            }
            return;
        }
        if (++framesSinceClick == 5) {
            const auto png = App().Screenshot()->EncodeToPNG();
            std::ofstream(out + "/demo-shot.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            std::puts("clicked");
            std::fflush(stdout);
        }
        if (framesSinceClick > 60) App().Quit();
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string out = argc > 1 ? argv[1] : ".";
    AppConfig config;
    config.title = "Octopad window test";
    config.width = 320;
    config.height = 240;
    config.resizable = false;
    config.dataPath = out + "/data";
    Application app(config);
    std::string error;
    if (!app.Init(error)) {
        std::fprintf(stderr, "window test: %s\n", error.c_str());
        return 1;
    }
    app.Scenes().Register("Demo", [&out](Scene& s) {
        Object& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        Object& bg = canvas.AddChild("Background");
        bg.fillParent = true;
        Image& bgImage = bg.AddComponent<Image>(Color::FromRGB(0x202040));
        Watch& watch = canvas.AddComponent<Watch>(out);
        Object& button = canvas.AddChild("Button");
        button.SetRect(80, 80, 160, 80);
        button.AddComponent<Image>(Color::FromRGB(0xE04040));
        button.AddChild("Text").fillParent = true;
        button.Child(0).AddComponent<Label>("CLICK ME", 2.0f);
        button.AddComponent<Button>().onClick.AddListener([&bgImage, &watch] {
            bgImage.color = Color::FromRGB(0x30C060);
            watch.clicked = true;
        });
    });
    app.Scenes().LoadScene("Demo");
    return app.Run();
}
