// Folder creation through std::filesystem.
#include "common/FolderUtils.h"

#include <filesystem>

namespace octopad {

namespace fs = std::filesystem;

bool FolderUtils::CreateFolderIfNeed(const std::string& aName, std::string* aError) noexcept {
    try {
        if (aName.empty()) {
            if (aError) *aError = "Could not create a folder: no name given";
            return false;
        }
        std::error_code ec;
        fs::create_directories(aName, ec);
        // create_directories reports no error for an existing folder, and an error for a path
        // that exists as something else; check what is there either way.
        std::error_code statError;
        if (fs::is_directory(aName, statError)) return true;
        if (aError)
            *aError = "Could not create the folder " + aName + ": " +
                      (ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    } catch (const std::exception& e) {
        if (aError) *aError = "Could not create the folder " + aName + ": " + e.what();
        return false;
    }
}

std::string FolderUtils::Separator() {
    return std::string(1, fs::path::preferred_separator);
}

} // namespace octopad
