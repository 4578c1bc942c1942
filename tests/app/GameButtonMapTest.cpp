#include "app/input/GameButtonMap.h"
#include "app/input/KeyboardInput.h"
#include "app/input/KeypadLayout.h"

#include <gtest/gtest.h>

#include <set>

using namespace octopad::app;
using B = GameButton;

TEST(GameButtonMapTest, EveryButtonMapsToItsJoypadButton) {
    struct Case {
        B button;
        int joypad;
        bool turbo, function;
    };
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
        {B::Func4, -1, false, true},
        {B(99), -1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameButtonMap::JoypadButton(c.button), c.joypad) << int(c.button);
        EXPECT_EQ(GameButtonMap::IsTurbo(c.button), c.turbo) << int(c.button);
        EXPECT_EQ(GameButtonMap::IsFunction(c.button), c.function) << int(c.button);
    }
    EXPECT_EQ(GameButtonMap::TurboBase(B::ActionAA), B::ActionA);
    EXPECT_EQ(GameButtonMap::TurboBase(B::ActionBB), B::ActionB);
    EXPECT_EQ(GameButtonMap::TurboBase(B::Start), B::Start);
}

TEST(GameButtonMapTest, KeypadTablesNameEachButtonOnceAndFitTheirGroups) {
    for (auto keys : {KeypadLayout::Keypad1(), KeypadLayout::Keypad2()}) {
        std::set<std::string_view> names;
        std::set<B> buttons;
        for (const KeypadLayout::Key& key : keys) {
            EXPECT_TRUE(names.insert(key.name).second) << key.name;
            EXPECT_TRUE(buttons.insert(key.button).second) << key.name;
            const float groupH =
                key.group == KeypadLayout::Group::Direction || key.group == KeypadLayout::Group::Action
                    ? KeypadLayout::GROUP_SIZE
                    : (key.group == KeypadLayout::Group::Function ? KeypadLayout::FUNCTION_H
                                                                  : KeypadLayout::STRIP_H);
            EXPECT_GE(key.x, 0);
            EXPECT_GE(key.y, 0);
            EXPECT_LE(key.x + key.w, KeypadLayout::GROUP_SIZE) << key.name;
            EXPECT_LE(key.y + key.h, groupH) << key.name;
            EXPECT_EQ(KeypadLayout::Find(keys, key.name), &key);
        }
    }
    EXPECT_EQ(KeypadLayout::Keypad1().size(), 14u); // the eleven, and GAMES, SETUP and MENU
    EXPECT_EQ(KeypadLayout::Keypad2().size(), 10u);
    for (auto keys : {KeypadLayout::Keypad1(), KeypadLayout::Keypad2()})
        EXPECT_EQ(KeypadLayout::Find(keys, "MenuButton")->button, B::Func4);
    EXPECT_EQ(KeypadLayout::Find(KeypadLayout::Keypad1(), "ButtonChangeGame")->button, B::Func3);
    EXPECT_EQ(KeypadLayout::Find(KeypadLayout::Keypad2(), "ButtonUp"), nullptr);
}

TEST(GameButtonMapTest, KeysAndControllerButtonsPlay) {
    using K = octopad::engine::Key;
    const std::pair<K, B> cases[] = {
        {K::Up, B::Up},          {K::Down, B::Down},
        {K::Left, B::Left},      {K::Right, B::Right},
        {K::Z, B::ActionB},      {K::X, B::ActionA},
        {K::A, B::ActionBB},     {K::S, B::ActionAA},
        {K::Enter, B::Start},    {K::RightShift, B::Select},
        {K::F1, B::Func1},       {K::F2, B::Func2},
        {K::F3, B::Func3},       {K::PadUp, B::Up},
        {K::PadA, B::ActionA},   {K::PadB, B::ActionB},
        {K::PadX, B::ActionAA},  {K::PadY, B::ActionBB},
        {K::PadStart, B::Start}, {K::PadBack, B::Select},
        {K::Escape, B::None},    {K::Q, B::None},
    };
    for (auto [key, button] : cases)
        EXPECT_EQ(KeyboardInput::ButtonOf(key), button) << int(key);
    // A held key presses once (repeats and a second device's same key are one press each),
    // and ReleaseAll lets go of all but the function keys (which act on release).
    KeyboardInput input;
    std::vector<std::pair<B, bool>> got;
    auto sink = [&](B b, bool p) { got.push_back({b, p}); };
    input.OnKey({K::X, true, false, -1}, sink);
    input.OnKey({K::X, true, true, -1}, sink);
    input.OnKey({K::PadA, true, false, 0}, sink);
    input.OnKey({K::F1, true, false, -1}, sink);
    input.OnKey({K::Left, false, false, -1}, sink); // released without a press we saw
    input.ReleaseAll(sink);
    EXPECT_EQ(got, (std::vector<std::pair<B, bool>>{{B::ActionA, true},
                                                    {B::ActionA, true},
                                                    {B::Func1, true},
                                                    {B::ActionA, false},
                                                    {B::ActionA, false}}));
    EXPECT_EQ(input.HeldCount(), 0u);
}
