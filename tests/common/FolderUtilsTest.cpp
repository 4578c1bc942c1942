// Creating folders with their parents, and what is in the way.
#include "common/FolderUtils.h"

#include "TestFolder.h"
#include "common/SaveUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace octopad {
namespace {

TEST(FolderUtilsTest, CreatesWithParentsAndAcceptsAnExistingFolder) {
    TestFolder dir;
    // None of the three levels exists yet, so one call has to create a, then b, then c.
    const std::string deep = dir / "a/b/c";
    EXPECT_TRUE(FolderUtils::CreateFolderIfNeed(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(FolderUtils::CreateFolderIfNeed(deep)); // nothing happens, still fine
    // A trailing separator must not be taken for a further, nameless level; a/b already exists
    // from the first call.
    EXPECT_TRUE(FolderUtils::CreateFolderIfNeed(dir / "a/b/"));
    EXPECT_EQ(FolderUtils::Separator(), "/");
}

TEST(FolderUtilsTest, FailsWhenAFileIsInTheWay) {
    TestFolder dir;
    ASSERT_TRUE(SaveUtils::SaveFile(std::vector<uint8_t>{1}, dir / "file", true));
    // Three kinds of failure: the path is itself a file, a parent in the path is a file, and the
    // path is empty.
    for (const std::string& path : {dir / "file", dir / "file/sub", std::string()}) {
        // Declared inside the loop, so a message from an earlier path can't satisfy the check.
        std::string error;
        EXPECT_FALSE(FolderUtils::CreateFolderIfNeed(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
    EXPECT_EQ(SaveUtils::LoadFile(dir / "file"), std::vector<uint8_t>{1}); // untouched
}

} // namespace
} // namespace octopad
