/*
 * Keeps one folder path for the whole process, which reads as empty until Preload has trimmed,
 * stored and created it.
 */
#include "app/storage/DataFolder.h"

#include <filesystem>
#include <system_error>

namespace octopad::app {

namespace {
std::string gDataPath;
}

bool DataFolder::Preload(const std::string& aDataPath) {
    std::string path = aDataPath;
    // Stops at one character so that "/" stays the root, while "data//" becomes "data".
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    gDataPath = path;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // create_directories returns false for a folder that already exists, so success is judged by
    // what is there afterwards.
    return std::filesystem::is_directory(path, error);
}

const std::string& DataFolder::DataPath() {
    return gDataPath;
}

std::string DataFolder::Separator() {
    return std::string(1, std::filesystem::path::preferred_separator);
}

std::string DataFolder::DataPathWithSeparator() {
    return gDataPath + Separator();
}

} // namespace octopad::app
