// Folders: create one with its parents, and the platform's separator. Standard library only;
// reports failure by its result, never by an exception.
#pragma once

#include <string>
#include <system_error>

namespace octopad {

class FolderUtils {
  public:
    // True when aName is a folder afterwards (made now, or there already). On failure aError
    // gets a sentence and aReason the error of the step that failed (so that a caller can word
    // its own message): what stopped the creation, not a later look at what is there.
    static bool CreateFolderIfNeed(const std::string& aName, std::string* aError = nullptr,
                                   std::error_code* aReason = nullptr) noexcept;
    static std::string Separator(); // "/" on the platforms we build for
};

} // namespace octopad
