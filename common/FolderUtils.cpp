// Folder creation through std::filesystem.
#include "common/FolderUtils.h"

#include <filesystem>

namespace octopad {

namespace fs = std::filesystem;

bool FolderUtils::CreateFolderIfNeed(const std::string& aName, std::string* aError,
                                     std::error_code* aReason) noexcept {
    try {
        if (aName.empty()) {
            if (aError) *aError = "Could not create a folder: no name given";
            if (aReason) *aReason = std::make_error_code(std::errc::invalid_argument);
            return false;
        }
        std::error_code ec;
        fs::create_directories(aName, ec);
        // create_directories reports no error for an existing folder, and an error for a path
        // that exists as something else; check what is there either way, in an error of its own
        // (the look after a refused creation finds nothing and would hide why).
        std::error_code statError;
        if (fs::is_directory(aName, statError)) return true;
        const std::error_code reason = ec ? ec : std::make_error_code(std::errc::not_a_directory);
        if (aReason) *aReason = reason;
        if (aError)
            *aError = "Could not create the folder " + aName + ": " +
                      (ec ? ec.message() : std::string("a file of that name is in the way"));
        return false;
    } catch (const std::exception& e) {
        if (aError) *aError = "Could not create the folder " + aName + ": " + e.what();
        if (aReason) *aReason = std::make_error_code(std::errc::io_error);
        return false;
    }
}

std::string FolderUtils::Separator() {
    return std::string(1, fs::path::preferred_separator);
}

} // namespace octopad
