// Names of the keys: a stable name for storing a key in the preferences ("Up", "A", "Num7",
// "RightShift", "PadA"; "None" for Key::Unknown) and a caption for showing it in the pixel
// font ("UP", "7", "RIGHT SHIFT", "PAD A").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/KeyEvent.h"

namespace octopad::engine {

class KeyNames {
  public:
    static std::string_view Name(Key aKey);
    // The key of a stored name, or nullopt for a name no key has.
    static std::optional<Key> FromName(std::string_view aName);
    static std::string Caption(Key aKey);
    // Whether the key comes from a game controller (PadA ... PadRight).
    static bool IsControllerKey(Key aKey);
};

} // namespace octopad::engine
