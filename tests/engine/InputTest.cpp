// SDL's events as the backend turns them into engine events: each finger is its own pointer
// at window pixels, touch-synthesised mouse events are ignored, keys and controller buttons
// become engine keys, and the system's background/foreground events and the window's
// minimise/restore reach the components.
// The events are pushed into SDL's own queue, so the real translation code runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

namespace {

struct KeyLog : Component {
    std::vector<KeyEvent> keys;
    std::vector<bool> pauses;
    void OnKey(const KeyEvent& aEvent) override { keys.push_back(aEvent); }
    void OnApplicationPause(bool aPaused) override { pauses.push_back(aPaused); }
};

void PushFinger(Uint32 aType, SDL_FingerID aFinger, float aX, float aY) {
    SDL_Event e{};
    e.type = aType;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = aFinger;
    e.tfinger.x = aX;
    e.tfinger.y = aY;
    SDL_PushEvent(&e);
}

void PushKey(Uint32 aType, SDL_Keycode aKey, bool aRepeat = false) {
    SDL_Event e{};
    e.type = aType;
    e.key.keysym.sym = aKey;
    e.key.repeat = aRepeat ? 1 : 0;
    SDL_PushEvent(&e);
}

} // namespace

TEST(InputTest, FingersAreSeparatePointersAndTouchMouseCopiesAreIgnored) {
    TestDriver::Options o;
    o.width = 400;
    o.height = 200;
    TestDriver t(o);
    int left = 0, right = 0;
    t.Show("S", [&](Scene& s) {
        Object& c = s.CreateObject("Canvas");
        c.AddComponent<Canvas>();
        for (auto [name, x, counter] : {std::tuple{"L", 0.0f, &left}, std::tuple{"R", 200.0f, &right}}) {
            Object& b = c.AddChild(name);
            b.SetRect(x, 0, 200, 200);
            b.AddComponent<Image>();
            b.AddComponent<Button>().onClick.AddListener([counter] { ++*counter; });
        }
    });
    Button& l = *t.Get("L").GetComponent<Button>();
    Button& r = *t.Get("R").GetComponent<Button>();
    // Finger ids from SDL are arbitrary 64-bit numbers; positions are 0..1 of the window.
    PushFinger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f); // (100, 100): L
    PushFinger(SDL_FINGERDOWN, 42, 0.75f, 0.5f);   // (300, 100): R
    SDL_Event fake{};
    fake.type = SDL_MOUSEBUTTONDOWN;
    fake.button.which = SDL_TOUCH_MOUSEID;
    fake.button.button = SDL_BUTTON_LEFT;
    fake.button.x = 100;
    fake.button.y = 100;
    SDL_PushEvent(&fake);
    t.Step();
    EXPECT_TRUE(l.IsPressed());
    EXPECT_TRUE(r.IsPressed());
    EXPECT_EQ(t.App().PointersDown(), 2) << "the touch's mouse copy is not a third pointer";
    PushFinger(SDL_FINGERMOTION, 42, 0.8f, 0.5f);
    PushFinger(SDL_FINGERUP, 42, 0.8f, 0.5f);
    t.Step();
    EXPECT_EQ(right, 1);
    EXPECT_TRUE(l.IsPressed());
    PushFinger(SDL_FINGERUP, 9001, 0.25f, 0.5f);
    PushFinger(SDL_FINGERUP, 555, 0.5f, 0.5f); // a finger we never saw go down
    t.Step();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(t.App().PointersDown(), 0);

    // The real mouse is one more pointer.
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = 0;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 300;
    m.button.y = 50;
    SDL_PushEvent(&m);
    m.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&m);
    t.Step();
    EXPECT_EQ(right, 2);
}

TEST(InputTest, KeysAndLifecycleEventsReachComponents) {
    TestDriver t;
    KeyLog* log = nullptr;
    t.Show("S", [&](Scene& s) { log = &s.CreateObject("Log").AddComponent<KeyLog>(); });
    PushKey(SDL_KEYDOWN, SDLK_z);
    PushKey(SDL_KEYDOWN, SDLK_z, true);
    PushKey(SDL_KEYUP, SDLK_z);
    PushKey(SDL_KEYDOWN, SDLK_RETURN);
    PushKey(SDL_KEYDOWN, SDLK_RSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_F3);
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDLK_CAPSLOCK); // not an engine key: dropped
    SDL_Event e{};
    e.type = SDL_APP_DIDENTERBACKGROUND;
    SDL_PushEvent(&e);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    SDL_PushEvent(&e);
    // A desktop window: minimising sends the app to the background, restoring brings it back.
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_PushEvent(&w);
    w.window.event = SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&w);
    w.window.event = SDL_WINDOWEVENT_RESTORED; // restored while not minimised: no second notice
    SDL_PushEvent(&w);
    t.Step();
    ASSERT_EQ(log->keys.size(), 7u);
    EXPECT_EQ(log->keys[0].key, Key::Z);
    EXPECT_TRUE(log->keys[0].pressed);
    EXPECT_FALSE(log->keys[0].repeat);
    EXPECT_TRUE(log->keys[1].repeat);
    EXPECT_FALSE(log->keys[2].pressed);
    EXPECT_EQ(log->keys[3].key, Key::Enter);
    EXPECT_EQ(log->keys[4].key, Key::RightShift);
    EXPECT_EQ(log->keys[5].key, Key::F3);
    EXPECT_EQ(log->keys[6].key, Key::Escape);
    EXPECT_EQ(log->keys[6].device, KeyEvent::kKeyboard);
    EXPECT_EQ(log->pauses, (std::vector<bool>{true, false, true, false}));
    // The driver's own key injection takes the same path.
    t.Press(Key::PadA, 0);
    ASSERT_EQ(log->keys.size(), 9u);
    EXPECT_EQ(log->keys[7].key, Key::PadA);
    EXPECT_EQ(log->keys[7].device, 0);
}

TEST(InputTest, DroppedFilesComeAsOneEventPerDropAndTheRightButtonAsAContextClick) {
    TestDriver t;
    t.Show("S", [](Scene&) {});
    std::vector<std::vector<std::string>> drops;
    t.App().filesDropped.AddListener(
        [&drops](const std::vector<std::string>& aFiles) { drops.push_back(aFiles); });
    const auto push = [](Uint32 aType, const char* aFile = nullptr) {
        SDL_Event e{};
        e.type = aType;
        e.drop.file = aFile != nullptr ? SDL_strdup(aFile) : nullptr;
        SDL_PushEvent(&e);
    };
    // A drop of two files: one event with both, in order.
    push(SDL_DROPBEGIN);
    push(SDL_DROPFILE, "/tmp/a game.nes");
    push(SDL_DROPFILE, "/tmp/b.zip");
    push(SDL_DROPCOMPLETE);
    t.Step();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"/tmp/a game.nes", "/tmp/b.zip"}));
    // A drop whose end comes a frame later waits for it; dropped text is no file.
    push(SDL_DROPBEGIN);
    push(SDL_DROPFILE, "/tmp/c.nes");
    push(SDL_DROPTEXT, "some text");
    t.Step();
    EXPECT_EQ(drops.size(), 1u);
    push(SDL_DROPFILE, "/tmp/d.nes");
    push(SDL_DROPCOMPLETE);
    t.Step();
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1], (std::vector<std::string>{"/tmp/c.nes", "/tmp/d.nes"}));
    // Files without a begin and complete around them are one drop when they came together.
    push(SDL_DROPFILE, "/tmp/e.nes");
    push(SDL_DROPFILE, "/tmp/f.nes");
    t.Step();
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[2], (std::vector<std::string>{"/tmp/e.nes", "/tmp/f.nes"}));
    // The application's own way to put a drop into the system's queue takes the same path.
    t.App().PushSystemFileDrop({"/tmp/g.nes"});
    t.Step();
    ASSERT_EQ(drops.size(), 4u);
    EXPECT_EQ(drops[3], (std::vector<std::string>{"/tmp/g.nes"}));
    // An empty drop (only text) is no event.
    push(SDL_DROPBEGIN);
    push(SDL_DROPTEXT, "text");
    push(SDL_DROPCOMPLETE);
    t.Step();
    EXPECT_EQ(drops.size(), 4u);

    // The right mouse button is a context click where it went down; the left one still points.
    int clicks = 0, contexts = 0;
    t.Show("B", [&](Scene& s) {
        Object& c = s.CreateObject("Canvas");
        c.AddComponent<Canvas>();
        Object& b = c.AddChild("B");
        b.SetRect(0, 0, 200, 200);
        b.AddComponent<Image>();
        auto& button = b.AddComponent<Button>();
        button.onClick.AddListener([&clicks] { ++clicks; });
        button.onContext.AddListener([&contexts] { ++contexts; });
    });
    SDL_Event m{};
    m.button.which = 0;
    m.button.x = 50;
    m.button.y = 50;
    for (Uint8 button : {SDL_BUTTON_RIGHT, SDL_BUTTON_LEFT}) {
        m.button.button = button;
        m.type = SDL_MOUSEBUTTONDOWN;
        SDL_PushEvent(&m);
        m.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&m);
        t.Step();
    }
    EXPECT_EQ(contexts, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(t.App().PointersDown(), 0);
}

TEST(InputTest, DeleteIsAKey) {
    TestDriver t;
    KeyLog* log = nullptr;
    t.Show("S", [&](Scene& s) { log = &s.CreateObject("Log").AddComponent<KeyLog>(); });
    PushKey(SDL_KEYDOWN, SDLK_DELETE);
    t.Step();
    ASSERT_EQ(log->keys.size(), 1u);
    EXPECT_EQ(log->keys[0].key, Key::Delete);
}
