/*
 * Holds the data folder's path for the whole process; it is empty until Preload sets it.
 */
#include "app/PlatformSetting.h"

#include <filesystem>
#include <system_error>

namespace octopad::app {

namespace {
std::string gDataPath;
}

bool PlatformSetting::Preload(const std::string& aDataPath) {
    // Trailing separators are cut because DataPathWithSeparator adds one: "data//" becomes "data",
    // while "/" stays.
    std::string path = aDataPath;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    gDataPath = path;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

const std::string& PlatformSetting::DataPath() { return gDataPath; }

std::string PlatformSetting::Separator() { return std::string(1, std::filesystem::path::preferred_separator); }

std::string PlatformSetting::DataPathWithSeparator() { return gDataPath + Separator(); }

} // namespace octopad::app
