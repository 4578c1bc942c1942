// Battery-backed cartridge RAM ($6000-$7FFF) of a game whose image has a battery, kept in
// "<game>.sav" in the data folder: read into the machine when the game starts, written
// (atomically, only when it changed) when the play screen pauses, goes to the background or
// closes. Touches the machine only while no frame runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace octopad {
class NES;
}

namespace octopad::app {

class BatteryFile {
  public:
    static constexpr int32_t RAM_SIZE = 0x2000; // $6000-$7FFF

    // The file's name in the data folder: "<game>.sav".
    static std::string FileName(const std::string& aGame);
    static bool HasBattery(const NES& aNes);
    static std::vector<uint8_t> Read(const NES& aNes);
    static void Restore(NES& aNes, const std::vector<uint8_t>& aRam);

    // After a game load: restores the file at aPath if there is one (later stores write there).
    // False when a file exists but is unusable.
    bool Load(NES& aNes, const std::string& aPath);
    // Writes the RAM if it changed since the last load or store. False when writing failed.
    bool Store(const NES& aNes);

  private:
    std::string _path;
    std::vector<uint8_t> _last;
    bool _active = false;
};

} // namespace octopad::app
