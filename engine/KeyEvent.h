// Keyboard keys and game-controller buttons as the engine reports them to components.
// The backend turns SDL's keyboard and controller events into these; the left stick of a
// controller arrives as the Pad direction keys.
#pragma once

namespace octopad::engine {

enum class Key {
    Unknown,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Enter,
    Escape,
    Space,
    Backspace,
    Delete,
    Tab,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // Game controllers (SDL's game-controller layout: A is the bottom face button)
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadGuide,
    PadStart,
    PadLeftStick,
    PadRightStick,
    PadLeftShoulder,
    PadRightShoulder,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    PadLeftTrigger, // a trigger pressed past half its travel
    PadRightTrigger,
};

struct KeyEvent {
    static constexpr int kKeyboard = -1; // device of keyboard events; controllers are 0, 1, ...

    Key key = Key::Unknown;
    bool pressed = false; // true when going down, false when released
    bool repeat = false;  // a key held down repeating (keyboard only)
    int device = kKeyboard;
    bool alt = false; // keyboard: an Alt key is held
};

} // namespace octopad::engine
