// Folders: create one with its parents, and the platform's separator. Standard library only;
// reports failure by its result, never by an exception.
#pragma once

#include <string>

namespace octopad {

class FolderUtils {
  public:
    // True when aName is a folder afterwards (made now, or there already).
    static bool CreateFolderIfNeed(const std::string& aName, std::string* aError = nullptr) noexcept;
    static std::string Separator(); // "/" on the platforms we build for
};

} // namespace octopad
