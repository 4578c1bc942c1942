// A fresh empty folder for one test, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>

namespace octopad {

// Gives one test its own folder under gtest's temporary directory, for as long as the object
// lives. Copying is deleted because two owners would both remove the same path.
class TestFolder {
  public:
    TestFolder() {
        std::string pattern = (std::filesystem::path(testing::TempDir()) / "octopad-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed for " << pattern;
        _path = pattern;
    }
    ~TestFolder() {
        std::error_code ec;
        // A test may have taken its own access away, which would stop remove_all.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(_path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return _path; }
    std::string operator/(const std::string& aName) const {
        return (std::filesystem::path(_path) / aName).string();
    }

  private:
    std::string _path;
};

} // namespace octopad
