// The application's data folder (snapshots, thumbnails, battery saves, preferences), set
// once at start-up from the engine's data folder and created with its parents if missing.
#pragma once

#include <string>

namespace octopad::app {

class DataFolder {
  public:
    // Takes the folder and creates it (with parents). False when it cannot be created.
    static bool Preload(const std::string& aDataPath);
    static const std::string& DataPath();
    static std::string Separator();
    static std::string DataPathWithSeparator();
};

} // namespace octopad::app
