// The built-in games: resource names of their iNES images (the thumbnail is the name followed
// by "_thumb"), in the order of the game list.
#pragma once

#include <span>
#include <string>

namespace octopad::app {

class BuiltInGames {
  public:
    static std::span<const std::string> AllGames();
};

} // namespace octopad::app
