/*
 * Follows input from a raw key to a joypad button. The first test checks what each GameButton
 * means to the joypad, the second checks the two on-screen keypad tables, and the last two check
 * how KeyboardInput turns a device and a key into a player and a button. Most expectations sit in
 * tables that a loop walks, so a new button or binding is covered by adding a row. In the
 * KeyboardInput tests ButtonOf answers a lookup, while OnKey and ReleaseAll report presses and
 * releases to a sink, where the order of the calls matters.
 */
#include "app/input/GameButtonMap.h"
#include "app/input/KeyboardInput.h"
#include "app/input/KeypadLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace octopad::app;
using B = GameButton;

TEST(GameButtonMapTest, EveryButtonMapsToItsJoypadButton) {
    struct Case {
        B button;
        int joypad;
        bool turbo, function;
    };
    // A function button has no joypad button, so it expects -1 like None, and only the function
    // flag tells them apart. B(99) stands for a number without a mapping and must answer just as
    // None does.
    const Case cases[] = {
        {B::None, -1, false, false},
        {B::Up, GameButtonMap::BUTTON_UP, false, false},
        {B::Down, GameButtonMap::BUTTON_DOWN, false, false},
        {B::Left, GameButtonMap::BUTTON_LEFT, false, false},
        {B::Right, GameButtonMap::BUTTON_RIGHT, false, false},
        {B::ActionA, GameButtonMap::BUTTON_A, false, false},
        {B::ActionB, GameButtonMap::BUTTON_B, false, false},
        {B::ActionAA, GameButtonMap::BUTTON_A, true, false},
        {B::ActionBB, GameButtonMap::BUTTON_B, true, false},
        {B::Start, GameButtonMap::BUTTON_START, false, false},
        {B::Select, GameButtonMap::BUTTON_SELECT, false, false},
        {B::Func1, -1, false, true},
        {B::Func2, -1, false, true},
        {B::Func3, -1, false, true},
        {B::Pause, -1, false, true},
        {B::FastForward, -1, false, true},
        {B::Screenshot, -1, false, true},
        {B(99), -1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameButtonMap::JoypadButton(c.button), c.joypad) << int(c.button);
        EXPECT_EQ(GameButtonMap::IsTurbo(c.button), c.turbo) << int(c.button);
        EXPECT_EQ(GameButtonMap::IsFunction(c.button), c.function) << int(c.button);
    }
    // ActionAA and ActionA share BUTTON_A and differ only in the turbo flag, so the turbo button
    // leads back to its plain one. A button without turbo, such as Start, comes back unchanged.
    EXPECT_EQ(GameButtonMap::TurboBase(B::ActionAA), B::ActionA);
    EXPECT_EQ(GameButtonMap::TurboBase(B::ActionBB), B::ActionB);
    EXPECT_EQ(GameButtonMap::TurboBase(B::Start), B::Start);
}

TEST(GameButtonMapTest, KeypadTablesNameEachButtonOnceAndFitTheirGroups) {
    for (auto keys : {KeypadLayout::Keypad1(), KeypadLayout::Keypad2()}) {
        // The sets start empty for each keypad, because a name has to be unique only within its
        // own table: MenuButton is on both.
        std::set<std::string_view> names;
        std::set<B> buttons;
        for (const KeypadLayout::Key& key : keys) {
            EXPECT_TRUE(names.insert(key.name).second) << key.name;
            EXPECT_TRUE(buttons.insert(key.button).second) << key.name;
            // Key positions count from the corner of their own group, so the lower limit depends
            // on the group: the direction and action groups are square, while the function group
            // and the remaining strip have heights of their own. The width limit is GROUP_SIZE for
            // all of them.
            const float groupH =
                key.group == KeypadLayout::Group::Direction || key.group == KeypadLayout::Group::Action
                    ? KeypadLayout::GROUP_SIZE
                    : (key.group == KeypadLayout::Group::Function ? KeypadLayout::FUNCTION_H
                                                                  : KeypadLayout::STRIP_H);
            EXPECT_GE(key.x, 0);
            EXPECT_GE(key.y, 0);
            EXPECT_LE(key.x + key.w, KeypadLayout::GROUP_SIZE) << key.name;
            EXPECT_LE(key.y + key.h, groupH) << key.name;
            // Find must return the address of the entry itself. The loop takes key by reference
            // for this reason, as a copy would have a different address.
            EXPECT_EQ(KeypadLayout::Find(keys, key.name), &key);
        }
    }
    EXPECT_EQ(KeypadLayout::Keypad1().size(), 15u); // the eleven, and GAMES, SETUP, MENU and REWIND
    EXPECT_EQ(KeypadLayout::Keypad2().size(), 11u);
    for (auto keys : {KeypadLayout::Keypad1(), KeypadLayout::Keypad2()}) {
        int rewind = 0;
        for (const KeypadLayout::Key& key : keys)
            rewind += key.button == B::Rewind ? 1 : 0;
        EXPECT_EQ(rewind, 1) << "each keypad has one REWIND button";
    }
    for (auto keys : {KeypadLayout::Keypad1(), KeypadLayout::Keypad2()})
        EXPECT_EQ(KeypadLayout::Find(keys, "MenuButton")->button, B::Pause);
    EXPECT_EQ(KeypadLayout::Find(KeypadLayout::Keypad1(), "ButtonChangeGame")->button, B::Func3);
    // A name the keypad does not have gives a null pointer, so a caller that is unsure of the name
    // must check before using the result.
    EXPECT_EQ(KeypadLayout::Find(KeypadLayout::Keypad2(), "ButtonUp"), nullptr);
}

TEST(GameButtonMapTest, KeysAndControllerButtonsPlay) {
    using K = octopad::engine::Key;
    constexpr int kKeys = octopad::engine::KeyEvent::kKeyboard;
    struct Case {
        int device;
        K key;
        int player;
        B button;
    };
    // The default bindings: the keyboard's two sets and a controller nobody set up.
    const Case cases[] = {
        {kKeys, K::Up, 0, B::Up},
        {kKeys, K::Down, 0, B::Down},
        {kKeys, K::Left, 0, B::Left},
        {kKeys, K::Right, 0, B::Right},
        {kKeys, K::Z, 0, B::ActionB},
        {kKeys, K::X, 0, B::ActionA},
        {kKeys, K::A, 0, B::ActionBB},
        {kKeys, K::S, 0, B::ActionAA},
        {kKeys, K::Enter, 0, B::Start},
        {kKeys, K::RightShift, 0, B::Select},
        {kKeys, K::F1, 0, B::Func1},
        {kKeys, K::F2, 0, B::Func2},
        {kKeys, K::F3, 0, B::Func3},
        {0, K::PadUp, 0, B::Up},
        {0, K::PadA, 0, B::ActionA},
        {0, K::PadB, 0, B::ActionB},
        {0, K::PadX, 0, B::ActionAA},
        {0, K::PadY, 0, B::ActionBB},
        {0, K::PadStart, 0, B::Start},
        {0, K::PadBack, 0, B::Select},
        {kKeys, K::Escape, 0, B::Pause},
        {kKeys, K::Q, 0, B::None},
        {kKeys, K::Tab, 0, B::FastForward},
        {kKeys, K::F12, 0, B::Screenshot},
        {kKeys, K::I, 1, B::Up},
        {kKeys, K::K, 1, B::Down},
        {kKeys, K::J, 1, B::Left},
        {kKeys, K::L, 1, B::Right},
        {kKeys, K::N, 1, B::ActionA},
        {kKeys, K::M, 1, B::ActionB},
        {kKeys, K::U, 1, B::ActionAA},
        {kKeys, K::O, 1, B::ActionBB},
        {kKeys, K::Num8, 1, B::Start},
        {kKeys, K::Num7, 1, B::Select},
        {0, K::PadGuide, 0, B::Pause},
        {0, K::X, 0, B::None},
        {kKeys, K::PadA, 0, B::None},
    };
    // No SetController call is made here, so device 0 is answered from the default controller
    // bindings as player 0. The device matters as well as the key: X on device 0 and PadA on the
    // keyboard both give None.
    KeyboardInput input;
    for (const Case& c : cases) {
        const auto [player, button] = input.ButtonOf(c.device, c.key);
        EXPECT_EQ(button, c.button) << int(c.key);
        EXPECT_EQ(player, c.player) << int(c.key);
    }
    // A held key presses once (repeats and a second device's same key are one press each),
    // and ReleaseAll lets go of all but the function keys (which act on release).
    std::vector<std::pair<B, bool>> got;
    // Drops the player and keeps the button with its pressed flag, which is all the sequence below
    // compares.
    auto sink = [&](int, B b, bool p) { got.push_back({b, p}); };
    // Of the five events, three report a press: X gives ActionA, PadA on device 0 gives ActionA
    // again, and F1 gives Func1. The repeat of X and the release of Left, which was not held,
    // report nothing.
    input.OnKey({K::X, true, false, -1}, sink);
    input.OnKey({K::X, true, true, -1}, sink);
    input.OnKey({K::PadA, true, false, 0}, sink);
    input.OnKey({K::F1, true, false, -1}, sink);
    input.OnKey({K::Left, false, false, -1}, sink); // released without a press we saw
    // Releases go out per held key, not per button: X and PadA both hold ActionA, so it is
    // released twice, matching its two presses.
    input.ReleaseAll(sink);
    EXPECT_EQ(got, (std::vector<std::pair<B, bool>>{{B::ActionA, true},
                                                    {B::ActionA, true},
                                                    {B::Func1, true},
                                                    {B::ActionA, false},
                                                    {B::ActionA, false}}));
    // F1 is forgotten too, although no release was reported for it.
    EXPECT_EQ(input.HeldCount(), 0u);
}

// Each controller plays the joypad it was given, by its own bindings; a key keeps the button
// it pressed until it is released, even when the bindings changed in between.
TEST(GameButtonMapTest, ControllersPlayTheirJoypadByTheirOwnBindings) {
    using K = octopad::engine::Key;
    using Device = InputBindings::Device;
    KeyboardInput input;
    InputBindings swapped(Device::Controller);
    // PadB belonged to B's entry, and a key serves one entry at a time, so giving it to entry 4
    // takes it from B. PadA, which A held before, now belongs to no entry.
    swapped.Assign(4, K::PadB); // A on the B button (B is left unbound)
    input.SetController(7, 1, swapped);
    // Player -1 means that the controller plays no joypad: PadUp gives None, yet PadGuide still
    // pauses.
    input.SetController(8, -1, InputBindings(Device::Controller));
    EXPECT_EQ(input.ButtonOf(7, K::PadB), std::make_pair(1, B::ActionA));
    // An unbound key reports player 0 with None, not the controller's own player 1.
    EXPECT_EQ(input.ButtonOf(7, K::PadA), std::make_pair(0, B::None));
    EXPECT_EQ(input.ButtonOf(7, K::PadGuide), std::make_pair(0, B::Pause)); // the app's keys: no player
    EXPECT_EQ(input.ButtonOf(8, K::PadUp).second, B::None);                 // a third controller
    EXPECT_EQ(input.ButtonOf(8, K::PadGuide).second, B::Pause);

    std::vector<std::tuple<int, B, bool>> got;
    // Keeps the player as well, since a release must reach the same joypad as its press.
    auto sink = [&](int aPlayer, B b, bool p) { got.push_back({aPlayer, b, p}); };
    input.OnKey({K::PadB, true, false, 7}, sink);
    // The bindings change while PadB is down. By the defaults PadB means ActionB, so looking it up
    // again on release would let go of ActionB and leave ActionA held for player 1.
    input.SetController(7, 1, InputBindings(Device::Controller));
    input.OnKey({K::PadB, false, false, 7}, sink);
    EXPECT_EQ(got, (std::vector<std::tuple<int, B, bool>>{{1, B::ActionA, true}, {1, B::ActionA, false}}));
}
