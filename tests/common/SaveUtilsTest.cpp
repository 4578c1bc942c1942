// Storage results: round trips, no overwrite, atomic replacement when a write fails, the size
// cap, things that are not files, and folder listings.
#include "common/SaveUtils.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace octopad {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

std::vector<std::string> AllEntries(const std::string& aFolder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(aFolder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveUtilsTest, SaveThenLoadAndTheOverwriteRule) {
    TestFolder dir;
    const std::string path = dir / "slot3.save";
    const Bytes first{1, 2, 3, 4, 5, 6};
    std::string error;

    ASSERT_TRUE(SaveUtils::SaveFile(first, path, false, &error)) << error;
    EXPECT_EQ(SaveUtils::LoadFile(path), first);

    // Not overwriting an existing file: false, content untouched, the reason given.
    EXPECT_FALSE(SaveUtils::SaveFile(Bytes{9}, path, false, &error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(SaveUtils::LoadFile(path), first);

    // Overwriting with shorter content leaves nothing of the old tail.
    ASSERT_TRUE(SaveUtils::SaveFile(Bytes{7, 8}, path, true));
    EXPECT_EQ(SaveUtils::LoadFile(path), (Bytes{7, 8}));

    // Empty content is an empty file, not a missing one.
    ASSERT_TRUE(SaveUtils::SaveFile(Bytes{}, dir / "empty", true));
    std::optional<Bytes> empty = SaveUtils::LoadFile(dir / "empty");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());

    // A name near the 255-byte limit of most file systems still saves.
    const std::string longName(250, 'n');
    ASSERT_TRUE(SaveUtils::SaveFile(first, dir / longName, false, &error)) << error;

    // No temporary file is left behind.
    EXPECT_EQ(AllEntries(dir.Path()), (std::vector<std::string>{"empty", longName, "slot3.save"}));
}

// Exits 0 when a 64 KiB save under a 4 KiB file size limit fails and says why.
[[noreturn]] void SaveUnderFileSizeLimit(const std::string& aPath) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    bool saved = SaveUtils::SaveFile(Bytes(64 * 1024, 0xCD), aPath, true, &error);
    std::_Exit(!saved && !error.empty() ? 0 : 1);
}

TEST(SaveUtilsTest, FailedWriteLeavesTheOldFileWhole) {
    TestFolder dir;
    const std::string path = dir / "slot0.save";
    const Bytes old(3000, 0xAB);
    ASSERT_TRUE(SaveUtils::SaveFile(old, path, true));

    // A file size limit makes the write fail half-way, as a full disk would. In a child
    // process, so the limit does not touch the test runner.
    EXPECT_EXIT(SaveUnderFileSizeLimit(path), testing::ExitedWithCode(0), "");

    EXPECT_EQ(SaveUtils::LoadFile(path), old);
    EXPECT_EQ(AllEntries(dir.Path()), (std::vector<std::string>{"slot0.save"}));
}

TEST(SaveUtilsTest, SaveFailuresAreResultsNotExceptions) {
    TestFolder dir;
    fs::create_directory(dir / "folder");
    struct Case {
        const char* what;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing folder", dir / "no/such/folder/slot.save"},
        {"target is a folder", dir / "folder"},
        {"path ends in a separator", dir / "folder/"},
        {"empty path", ""},
    };
    ASSERT_TRUE(SaveUtils::SaveFile(Bytes{1}, dir / "plain", true));
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveUtils::SaveFile(Bytes{1, 2}, c.path, true, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(SaveUtils::SaveFile(Bytes{1}, dir / "plain/inside", true, &error)); // parent is a file
    EXPECT_EQ(AllEntries(dir.Path()), (std::vector<std::string>{"folder", "plain"}));
    EXPECT_TRUE(AllEntries(dir / "folder").empty());
}

TEST(SaveUtilsTest, LoadRefusesWhatIsNotASmallRegularFile) {
    TestFolder dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    { std::ofstream big(dir / "big"); }
    fs::resize_file(dir / "big", SaveUtils::MAX_LOAD_BYTES + 1); // sparse: no real 16 MiB written
    { std::ofstream atCap(dir / "at-cap"); }
    fs::resize_file(dir / "at-cap", SaveUtils::MAX_LOAD_BYTES);

    struct Case {
        const char* what;
        std::string path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"missing", dir / "missing.save", "does not exist"},
        {"folder", dir / "folder", "not a regular file"},
        {"fifo (must not block)", dir / "fifo", "not a regular file"},
        {"over the cap", dir / "big", "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveUtils::LoadFile(c.path, &error).has_value()) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    std::optional<Bytes> atCap = SaveUtils::LoadFile(dir / "at-cap");
    ASSERT_TRUE(atCap.has_value());
    EXPECT_EQ(atCap->size(), SaveUtils::MAX_LOAD_BYTES);
}

TEST(SaveUtilsTest, ListsFilesByPrefixAndSuffix) {
    TestFolder dir;
    for (const char* name : {"slot2.save", "slot0.save", "slot0.save.png", "rally.sav", "slotX"})
        ASSERT_TRUE(SaveUtils::SaveFile(Bytes{1}, dir / name, true));
    fs::create_directory(dir / "slot9.save"); // a folder is not a file

    struct Case {
        const char* prefix;
        const char* suffix;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"", "", {"rally.sav", "slot0.save", "slot0.save.png", "slot2.save", "slotX"}},
        {"slot", ".save", {"slot0.save", "slot2.save"}},
        {"", ".png", {"slot0.save.png"}},
        {"slot", "", {"slot0.save", "slot0.save.png", "slot2.save", "slotX"}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& n : c.names)
            expected.push_back(dir / n);
        EXPECT_EQ(SaveUtils::AllFileInFolder(dir.Path(), c.prefix, c.suffix), expected)
            << c.prefix << "*" << c.suffix;
    }
    EXPECT_TRUE(SaveUtils::IsFileExist(dir / "slot0.save"));
    EXPECT_FALSE(SaveUtils::IsFileExist(dir / "slot9.save"));
    EXPECT_FALSE(SaveUtils::IsFileExist(dir / "slot1.save"));

    std::string error;
    EXPECT_FALSE(SaveUtils::AllFileInFolder(dir / "missing", "", "", &error).has_value());
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SaveUtils::AllFileInFolder(dir / "rally.sav").has_value()); // a file, not a folder
}

// Exits 0 when saving into a read-only folder, loading an unreadable file and listing an
// unreadable folder all fail with a reason. Drops root first, since root passes every check.
[[noreturn]] void TryForbiddenAccess(const TestFolder& aDir) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(2);
    std::string saveError, loadError, listError;
    bool saved = SaveUtils::SaveFile(Bytes{1}, aDir / "readonly/slot.save", true, &saveError);
    bool loaded = SaveUtils::LoadFile(aDir / "secret", &loadError).has_value();
    bool listed = SaveUtils::AllFileInFolder(aDir / "closed", "", "", &listError).has_value();
    bool reasons = saveError.find("ermission") != std::string::npos &&
                   loadError.find("ermission") != std::string::npos &&
                   listError.find("ermission") != std::string::npos;
    std::_Exit(!saved && !loaded && !listed && reasons ? 0 : 1);
}

TEST(SaveUtilsTest, PermissionDeniedIsAResult) {
    TestFolder dir;
    fs::permissions(dir.Path(), fs::perms::all); // reachable after dropping root
    fs::create_directory(dir / "readonly");
    fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    fs::create_directory(dir / "closed");
    fs::permissions(dir / "closed", fs::perms::none);
    ASSERT_TRUE(SaveUtils::SaveFile(Bytes{1}, dir / "secret", true));
    fs::permissions(dir / "secret", fs::perms::none);
    EXPECT_EXIT(TryForbiddenAccess(dir), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(AllEntries(dir / "readonly").empty());
}

} // namespace
} // namespace octopad
