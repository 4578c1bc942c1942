#include "app/input/KeypadLayout.h"

#include <array>

namespace octopad::app {

namespace {

using G = KeypadLayout::Group;
using S = KeypadLayout::Shape;
using B = GameButton;

// Direction arrows: a plus of three 80-unit cells. A / B with their turbo buttons above,
// staggered like a controller (B low left, A high right).
// Besides its eleven buttons the arrow keypad has GAMES and SETUP as the drag pad keypad does: with
// SAVE alone a touch screen could not leave the game. REW (rewind, held) sits between SELECT and START.
constexpr std::array<KeypadLayout::Key, 15> KEYPAD1 = {{
    {"ButtonUp", B::Up, "", G::Direction, 80, 0, 80, 80, S::Arrow},
    {"ButtonDown", B::Down, "", G::Direction, 80, 160, 80, 80, S::Arrow},
    {"ButtonLeft", B::Left, "", G::Direction, 0, 80, 80, 80, S::Arrow},
    {"ButtonRight", B::Right, "", G::Direction, 160, 80, 80, 80, S::Arrow},
    {"ButtonA", B::ActionA, "A", G::Action, 136, 112, 100, 100, S::Round},
    {"ButtonAA", B::ActionAA, "TA", G::Action, 150, 8, 72, 72, S::Round},
    {"ButtonB", B::ActionB, "B", G::Action, 4, 136, 100, 100, S::Round},
    {"ButtonBB", B::ActionBB, "TB", G::Action, 18, 40, 72, 72, S::Round},
    {"ButtonStart", B::Start, "START", G::StartSelect, 156, 8, 80, 44, S::Pill},
    {"ButtonSelect", B::Select, "SELECT", G::StartSelect, 4, 8, 80, 44, S::Pill},
    {"ButtonRewind", B::Rewind, "REW", G::StartSelect, 92, 8, 56, 44, S::Pill},
    {"ButtonChangeGame", B::Func3, "SAVE", G::Function, 129, 3, 52, 34, S::Pill},
    {"Func1Button", B::Func1, "GAMES", G::Function, 3, 3, 60, 34, S::Pill},
    {"Func2Button", B::Func2, "SETUP", G::Function, 66, 3, 60, 34, S::Pill},
    {"MenuButton", B::Pause, "MENU", G::Function, 184, 3, 52, 34, S::Pill},
}};

constexpr std::array<KeypadLayout::Key, 11> KEYPAD2 = {{
    {"ButtonA", B::ActionA, "A", G::Action, 136, 112, 100, 100, S::Round},
    {"ButtonAA", B::ActionAA, "TA", G::Action, 150, 8, 72, 72, S::Round},
    {"ButtonB", B::ActionB, "B", G::Action, 4, 136, 100, 100, S::Round},
    {"ButtonBB", B::ActionBB, "TB", G::Action, 18, 40, 72, 72, S::Round},
    {"StartButton", B::Start, "START", G::StartSelect, 156, 8, 80, 44, S::Pill},
    {"SelectButton", B::Select, "SELECT", G::StartSelect, 4, 8, 80, 44, S::Pill},
    {"RewindButton", B::Rewind, "REW", G::StartSelect, 92, 8, 56, 44, S::Pill},
    {"Func1Button", B::Func1, "GAMES", G::Function, 3, 3, 60, 34, S::Pill},
    {"Func2Button", B::Func2, "SETUP", G::Function, 66, 3, 60, 34, S::Pill},
    {"Func3Button", B::Func3, "SAVE", G::Function, 129, 3, 52, 34, S::Pill},
    {"MenuButton", B::Pause, "MENU", G::Function, 184, 3, 52, 34, S::Pill},
}};

} // namespace

std::span<const KeypadLayout::Key> KeypadLayout::Keypad1() {
    return KEYPAD1;
}
std::span<const KeypadLayout::Key> KeypadLayout::Keypad2() {
    return KEYPAD2;
}

std::vector<GameButton> KeypadLayout::ButtonsOf(DragDirect aDirect) {
    switch (aDirect) {
    case DragDirect::Up: return {B::Up};
    case DragDirect::UpRight: return {B::Up, B::Right};
    case DragDirect::Right: return {B::Right};
    case DragDirect::DownRight: return {B::Down, B::Right};
    case DragDirect::Down: return {B::Down};
    case DragDirect::DownLeft: return {B::Down, B::Left};
    case DragDirect::Left: return {B::Left};
    case DragDirect::UpLeft: return {B::Up, B::Left};
    default: return {};
    }
}

const KeypadLayout::Key* KeypadLayout::Find(std::span<const Key> aKeys, std::string_view aName) {
    for (const Key& key : aKeys)
        if (key.name == aName) return &key;
    return nullptr;
}

} // namespace octopad::app
