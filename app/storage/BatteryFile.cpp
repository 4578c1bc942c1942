/*
 * Load binds the object to one path and keeps a copy of the RAM as the baseline, and Store writes
 * the file only when the machine's RAM differs from that copy, so Load has to run first.
 */
#include "app/storage/BatteryFile.h"

#include "common/Log.h"
#include "common/SaveUtils.h"
#include "emulator/NES.h"

namespace octopad::app {

std::string BatteryFile::FileName(const std::string& aGame) {
    return aGame + ".sav";
}

bool BatteryFile::HasBattery(const NES& aNes) {
    return aNes.rom != nullptr && aNes.rom->batteryRam;
}

std::vector<uint8_t> BatteryFile::Read(const NES& aNes) {
    return aNes.getBatteryRam();
}

void BatteryFile::Restore(NES& aNes, const std::vector<uint8_t>& aRam) {
    aNes.setBatteryRam(aRam);
}

bool BatteryFile::Load(NES& aNes, const std::string& aPath) {
    _path = aPath;
    _active = HasBattery(aNes);
    if (!_active) return true;
    const auto bytes = SaveUtils::LoadFile(_path);
    if (bytes && bytes->size() == size_t(RAM_SIZE)) {
        Restore(aNes, *bytes);
        _last = *bytes;
        return true;
    }
    // Without a usable file the RAM as it stands becomes the baseline, so a game that never
    // changes it creates no file and leaves one of the wrong size as it was.
    _last = Read(aNes);
    if (bytes) {
        Log::Write("SAVE: " + _path + " has the wrong size; the game starts with fresh RAM");
        return false;
    }
    return true;
}

bool BatteryFile::Store(const NES& aNes) {
    if (!_active || aNes.rom == nullptr) return true;
    std::vector<uint8_t> ram = Read(aNes);
    if (ram == _last) return true;
    if (!SaveUtils::SaveFile(ram, _path, true)) {
        Log::Write("SAVE: could not write " + _path);
        return false;
    }
    // The baseline moves only after a successful write, so a failed one is tried again at the next
    // Store.
    _last = std::move(ram);
    return true;
}

} // namespace octopad::app
