// Storage results: round trips, no overwrite, atomic replacement when a write fails, the size
// cap, things that are not files, and folder listings.
#include "common/SaveUtils.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
        int code; // the error code reported, what the user is told is made from it
    };
    const std::vector<Case> cases = {
        {"missing folder", dir / "no/such/folder/slot.save", ENOENT},
        {"target is a folder", dir / "folder", EISDIR},
        {"path ends in a separator", dir / "folder/", EISDIR},
        {"empty path", "", EIO},
        {"parent is a file", dir / "plain/inside", ENOTDIR},
    };
    ASSERT_TRUE(SaveUtils::SaveFile(Bytes{1}, dir / "plain", true));
    for (const Case& c : cases) {
        std::string error;
        int code = 0;
        EXPECT_FALSE(SaveUtils::SaveFile(Bytes{1, 2}, c.path, true, &error, &code)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(code, c.code) << c.what << ": " << error;
    }
    int code = -1;
    EXPECT_FALSE(SaveUtils::SaveFile(Bytes{1}, dir / "plain", false, nullptr, &code));
    EXPECT_EQ(code, EEXIST);
    EXPECT_TRUE(SaveUtils::SaveFile(Bytes{1}, dir / "plain", true, nullptr, &code));
    EXPECT_EQ(code, 0);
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
    int saveCode = 0;
    bool saved = SaveUtils::SaveFile(Bytes{1}, aDir / "readonly/slot.save", true, &saveError, &saveCode);
    bool loaded = SaveUtils::LoadFile(aDir / "secret", &loadError).has_value();
    bool listed = SaveUtils::AllFileInFolder(aDir / "closed", "", "", &listError).has_value();
    bool reasons = saveError.find("ermission") != std::string::npos &&
                   loadError.find("ermission") != std::string::npos &&
                   listError.find("ermission") != std::string::npos;
    std::_Exit(!saved && !loaded && !listed && reasons && saveCode == EACCES ? 0 : 1);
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

// Is killed by the file size limit's signal half-way through a 64 KiB save, as a kill during a
// write would be: the temporary file stays behind.
[[noreturn]] void KilledWhileWriting(const std::string& aPath) {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    SaveUtils::SaveFile(Bytes(64 * 1024, 0xCD), aPath, true);
    std::_Exit(0);
}

// A process id that no process has: a child that has ended and been waited for.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SaveUtilsTest, TemporaryNamesAreRecognisedByTheirPattern) {
    struct Case {
        const char* name;
        long owner; // 0: not a temporary of SaveFile
    };
    const Case cases[] = {
        {".slot3.save.4242.17.tmp", 4242},
        {".slot3.save.png.7.0.tmp", 7},
        {".a.1.2.3.tmp", 2},             // a name with digits of its own: the last two numbers count
        {"slot3.save.4242.17.tmp", 0},   // no leading dot
        {".slot3.save.4242.tmp", 0},     // no counter
        {"..4242.17.tmp", 0},            // no name
        {".slot3.save.42x.17.tmp", 0},   // not a number
        {".slot3.save.0.17.tmp", 0},     // no process has id 0
        {".slot3.save.4242.17.tmp~", 0}, // an editor's copy
        {".hidden.tmp", 0},
        {".slot3.save.99999999999.1.tmp", 0}, // beyond any process id
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveUtils::TemporaryOwner(c.name), c.owner) << c.name;
}

// Temporaries of writes whose process was killed are removed; those of running processes (this
// one, or a second instance writing the same folder) are writes in progress and stay, and so
// does everything that only looks like one.
TEST(SaveUtilsTest, StaleTemporariesGoAndWritesInProgressStay) {
    TestFolder dir;
    const std::string dead = std::to_string(EndedProcess());
    // A second instance: a child that waits until the pipe closes.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(pipeFds[1]);
        char byte;
        while (::read(pipeFds[0], &byte, 1) > 0) {
        }
        std::_Exit(0);
    }
    ::close(pipeFds[0]);
    const std::string self = std::to_string(::getpid());
    const std::vector<std::string> stale = {".slot0.save." + dead + ".0.tmp",
                                            ".slot0.save.png." + dead + ".1.tmp",
                                            ".prefs.txt." + dead + ".12.tmp"};
    const std::vector<std::string> kept = {".slot1.save." + self + ".4.tmp",
                                           ".slot2.save." + std::to_string(other) + ".0.tmp", "slot0.save",
                                           "slot0.save." + dead + ".0.tmp", ".notes." + dead + ".tmp"};
    for (const std::string& name : stale)
        std::ofstream(dir / name) << "half a save";
    for (const std::string& name : kept)
        std::ofstream(dir / name) << "kept";
    fs::create_directory(dir / (".folder." + dead + ".0.tmp")); // not a regular file
    fs::create_symlink(dir / "slot0.save", dir / (".link." + dead + ".0.tmp"));
    // A real interrupted save leaves a temporary of the pattern, owned by its (ended) process.
    EXPECT_EXIT(KilledWhileWriting(dir / "slot5.save"), testing::KilledBySignal(SIGXFSZ), "");
    int interrupted = 0;
    for (const std::string& name : AllEntries(dir.Path())) {
        if (!name.starts_with(".slot5.save.")) continue;
        ++interrupted;
        EXPECT_GT(SaveUtils::TemporaryOwner(name), 0) << name;
        EXPECT_NE(SaveUtils::TemporaryOwner(name), ::getpid()) << name;
    }
    EXPECT_EQ(interrupted, 1);

    EXPECT_EQ(SaveUtils::RemoveStaleTemporaries(dir.Path()), 4);
    ::close(pipeFds[1]);
    ::waitpid(other, nullptr, 0);
    std::vector<std::string> expected = kept;
    expected.push_back(".folder." + dead + ".0.tmp");
    expected.push_back(".link." + dead + ".0.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AllEntries(dir.Path()), expected);
    EXPECT_EQ(SaveUtils::RemoveStaleTemporaries(dir / "missing"), 0);
}

} // namespace
} // namespace octopad
