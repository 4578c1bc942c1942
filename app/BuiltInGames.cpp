#include "app/BuiltInGames.h"

#include <sstream>
#include <vector>

namespace octopad::app {

// OCTOPAD_GAME_LIST: the built-in games in the order the build made them, separated by ','.
std::span<const std::string> BuiltInGames::AllGames() {
    static const std::vector<std::string> games = [] {
        std::vector<std::string> names;
        std::stringstream list(OCTOPAD_GAME_LIST);
        std::string name;
        while (std::getline(list, name, ',')) {
            if (!name.empty()) names.push_back(name);
        }
        return names;
    }();
    return games;
}

} // namespace octopad::app
