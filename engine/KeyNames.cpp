/*
 * Turns keys into text and text back into keys through one constant table indexed directly by a
 * key's numeric value. Two compile-time checks, on the table's length and on its order, make that
 * indexing valid, so a row that is missing or misplaced stops the build. Going from key to text is
 * a bounds-checked array access, while going from name to key scans the table from the start.
 * Nothing here changes at run time, so the calls may come in any order.
 */
#include "engine/KeyNames.h"

#include <array>

namespace octopad::engine {

namespace {

// FromName matches against name, so changing one makes text saved under the old name unresolvable.
// The caption is only handed out and never searched.
struct KeyName {
    Key key;
    const char* name;
    const char* caption;
};

// Every key once, in the order of the enumeration.
constexpr std::array kNames{
    KeyName{Key::Unknown, "None", "NONE"},
    KeyName{Key::Up, "Up", "UP"},
    KeyName{Key::Down, "Down", "DOWN"},
    KeyName{Key::Left, "Left", "LEFT"},
    KeyName{Key::Right, "Right", "RIGHT"},
    KeyName{Key::A, "A", "A"},
    KeyName{Key::B, "B", "B"},
    KeyName{Key::C, "C", "C"},
    KeyName{Key::D, "D", "D"},
    KeyName{Key::E, "E", "E"},
    KeyName{Key::F, "F", "F"},
    KeyName{Key::G, "G", "G"},
    KeyName{Key::H, "H", "H"},
    KeyName{Key::I, "I", "I"},
    KeyName{Key::J, "J", "J"},
    KeyName{Key::K, "K", "K"},
    KeyName{Key::L, "L", "L"},
    KeyName{Key::M, "M", "M"},
    KeyName{Key::N, "N", "N"},
    KeyName{Key::O, "O", "O"},
    KeyName{Key::P, "P", "P"},
    KeyName{Key::Q, "Q", "Q"},
    KeyName{Key::R, "R", "R"},
    KeyName{Key::S, "S", "S"},
    KeyName{Key::T, "T", "T"},
    KeyName{Key::U, "U", "U"},
    KeyName{Key::V, "V", "V"},
    KeyName{Key::W, "W", "W"},
    KeyName{Key::X, "X", "X"},
    KeyName{Key::Y, "Y", "Y"},
    KeyName{Key::Z, "Z", "Z"},
    KeyName{Key::Num0, "Num0", "0"},
    KeyName{Key::Num1, "Num1", "1"},
    KeyName{Key::Num2, "Num2", "2"},
    KeyName{Key::Num3, "Num3", "3"},
    KeyName{Key::Num4, "Num4", "4"},
    KeyName{Key::Num5, "Num5", "5"},
    KeyName{Key::Num6, "Num6", "6"},
    KeyName{Key::Num7, "Num7", "7"},
    KeyName{Key::Num8, "Num8", "8"},
    KeyName{Key::Num9, "Num9", "9"},
    KeyName{Key::Enter, "Enter", "ENTER"},
    KeyName{Key::Escape, "Escape", "ESC"},
    KeyName{Key::Space, "Space", "SPACE"},
    KeyName{Key::Backspace, "Backspace", "BACKSPACE"},
    KeyName{Key::Delete, "Delete", "DELETE"},
    KeyName{Key::Tab, "Tab", "TAB"},
    KeyName{Key::LeftShift, "LeftShift", "LEFT SHIFT"},
    KeyName{Key::RightShift, "RightShift", "RIGHT SHIFT"},
    KeyName{Key::LeftCtrl, "LeftCtrl", "LEFT CTRL"},
    KeyName{Key::RightCtrl, "RightCtrl", "RIGHT CTRL"},
    KeyName{Key::LeftAlt, "LeftAlt", "LEFT ALT"},
    KeyName{Key::RightAlt, "RightAlt", "RIGHT ALT"},
    KeyName{Key::F1, "F1", "F1"},
    KeyName{Key::F2, "F2", "F2"},
    KeyName{Key::F3, "F3", "F3"},
    KeyName{Key::F4, "F4", "F4"},
    KeyName{Key::F5, "F5", "F5"},
    KeyName{Key::F6, "F6", "F6"},
    KeyName{Key::F7, "F7", "F7"},
    KeyName{Key::F8, "F8", "F8"},
    KeyName{Key::F9, "F9", "F9"},
    KeyName{Key::F10, "F10", "F10"},
    KeyName{Key::F11, "F11", "F11"},
    KeyName{Key::F12, "F12", "F12"},
    KeyName{Key::PadA, "PadA", "PAD A"},
    KeyName{Key::PadB, "PadB", "PAD B"},
    KeyName{Key::PadX, "PadX", "PAD X"},
    KeyName{Key::PadY, "PadY", "PAD Y"},
    KeyName{Key::PadBack, "PadBack", "PAD BACK"},
    KeyName{Key::PadGuide, "PadGuide", "PAD GUIDE"},
    KeyName{Key::PadStart, "PadStart", "PAD START"},
    KeyName{Key::PadLeftStick, "PadLeftStick", "LEFT STICK PRESS"},
    KeyName{Key::PadRightStick, "PadRightStick", "RIGHT STICK PRESS"},
    KeyName{Key::PadLeftShoulder, "PadLeftShoulder", "LEFT SHOULDER"},
    KeyName{Key::PadRightShoulder, "PadRightShoulder", "RIGHT SHOULDER"},
    KeyName{Key::PadUp, "PadUp", "PAD UP"},
    KeyName{Key::PadDown, "PadDown", "PAD DOWN"},
    KeyName{Key::PadLeft, "PadLeft", "PAD LEFT"},
    KeyName{Key::PadRight, "PadRight", "PAD RIGHT"},
    KeyName{Key::PadLeftTrigger, "PadLeftTrigger", "LEFT TRIGGER"},
    KeyName{Key::PadRightTrigger, "PadRightTrigger", "RIGHT TRIGGER"},
};

// PadRightTrigger stands for the end of the enumeration here, so a key added after it needs this
// line changed as well.
static_assert(kNames.size() == static_cast<size_t>(Key::PadRightTrigger) + 1, "a name for every key");

// Compares each row's key with its index. If the rows of Left and Right were swapped, index 3
// would hold the key with value 4 and the build would stop.
constexpr bool InOrder() {
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (static_cast<size_t>(kNames[i].key) != i) return false;
    }
    return true;
}
static_assert(InOrder(), "the names in the order of the keys");

} // namespace

// A value outside the table gives the same text as Key::Unknown; a negative one becomes a huge
// size_t, so the single upper check covers both ends. The view points at a string literal and
// stays valid for the whole run.
std::string_view KeyNames::Name(Key aKey) {
    const auto i = static_cast<size_t>(aKey);
    return i < kNames.size() ? kNames[i].name : "None";
}

// The match is exact and case-sensitive: "Up" is found, "UP" is not. "None" yields Key::Unknown,
// which is a found key and differs from nullopt.
std::optional<Key> KeyNames::FromName(std::string_view aName) {
    for (const KeyName& k : kNames) {
        if (aName == k.name) return k.key;
    }
    return std::nullopt;
}

// Captions do not go back through FromName: Escape is shown as "ESC" but is looked up as "Escape".
std::string KeyNames::Caption(Key aKey) {
    const auto i = static_cast<size_t>(aKey);
    return i < kNames.size() ? kNames[i].caption : "NONE";
}

// A plain range test, so the controller keys must stay contiguous in the enumeration, from PadA up
// to and including the two triggers.
bool KeyNames::IsControllerKey(Key aKey) {
    return aKey >= Key::PadA && aKey <= Key::PadRightTrigger;
}

} // namespace octopad::engine
