#include "app/GameButtonMap.h"
#include "app/KeypadLayout.h"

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
        {B::None, -1, false, false},         {B::Up, GameButtonMap::BUTTON_UP, false, false},
        {B::Down, GameButtonMap::BUTTON_DOWN, false, false}, {B::Left, GameButtonMap::BUTTON_LEFT, false, false},
        {B::Right, GameButtonMap::BUTTON_RIGHT, false, false}, {B::ActionA, GameButtonMap::BUTTON_A, false, false},
        {B::ActionB, GameButtonMap::BUTTON_B, false, false}, {B::ActionAA, GameButtonMap::BUTTON_A, true, false},
        {B::ActionBB, GameButtonMap::BUTTON_B, true, false}, {B::Start, GameButtonMap::BUTTON_START, false, false},
        {B::Select, GameButtonMap::BUTTON_SELECT, false, false}, {B::Func1, -1, false, true},
        {B::Func2, -1, false, true},         {B::Func3, -1, false, true},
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
            const float groupH = key.group == KeypadLayout::Group::Direction || key.group == KeypadLayout::Group::Action
                                     ? KeypadLayout::GROUP_SIZE
                                     : KeypadLayout::STRIP_H;
            EXPECT_GE(key.x, 0);
            EXPECT_GE(key.y, 0);
            EXPECT_LE(key.x + key.w, KeypadLayout::GROUP_SIZE) << key.name;
            EXPECT_LE(key.y + key.h, groupH) << key.name;
            EXPECT_EQ(KeypadLayout::Find(keys, key.name), &key);
        }
    }
    EXPECT_EQ(KeypadLayout::Keypad1().size(), 11u);
    EXPECT_EQ(KeypadLayout::Keypad2().size(), 9u);
    EXPECT_EQ(KeypadLayout::Find(KeypadLayout::Keypad1(), "ButtonChangeGame")->button, B::Func3);
    EXPECT_EQ(KeypadLayout::Find(KeypadLayout::Keypad2(), "ButtonUp"), nullptr);
}
