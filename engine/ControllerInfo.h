// A game controller the engine has open: its device number (the device of its KeyEvents),
// the GUID that names its model and layout (32 hex digits, the same on every connection),
// its name, and its slot: the lowest number no other connected controller holds when it was
// plugged in, so the first controller is slot 0 and the second slot 1, and a controller that
// comes back takes the free slot again.
#pragma once

#include <string>

namespace octopad::engine {

struct ControllerInfo {
    int device = -1;
    std::string guid{};
    std::string name{};
    int slot = -1;
};

} // namespace octopad::engine
