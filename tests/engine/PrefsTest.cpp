// Preferences survive a restart of the application object and a crash in the middle of a
// write; a damaged file loses only its damaged lines.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Prefs.h"
#include "engine/TestDriver.h"

using namespace octopad::engine;

namespace fs = std::filesystem;

TEST(PrefsTest, ValuesSurviveARestartOfTheApplication) {
    TestDriver t;
    Prefs& p = t.App().GetPrefs();
    EXPECT_EQ(p.GetInt("sound"), 0) << "a missing entry reads as the default";
    EXPECT_EQ(p.GetInt("sound", 7), 7);
    EXPECT_FALSE(p.HasKey("sound"));
    ASSERT_TRUE(p.SetInt("sound", 1));
    ASSERT_TRUE(p.SetInt("negative", -2147483647 - 1));
    const std::string awkward = "tab\there\nnew line \\ back\\slash = x";
    ASSERT_TRUE(p.SetString("weird\tkey", awkward));
    ASSERT_TRUE(p.SetString("empty", ""));
    ASSERT_TRUE(p.SetString("gone", "x"));
    ASSERT_TRUE(p.DeleteKey("gone"));

    t.Restart();
    Prefs& q = t.App().GetPrefs();
    EXPECT_EQ(q.File(), t.DataPath() + "/prefs.txt");
    EXPECT_EQ(q.GetInt("sound"), 1);
    EXPECT_EQ(q.GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(q.GetString("weird\tkey"), awkward);
    EXPECT_TRUE(q.HasKey("empty"));
    EXPECT_EQ(q.GetString("empty", "default"), "");
    EXPECT_FALSE(q.HasKey("gone"));
    EXPECT_EQ(q.GetString("sound", "n/a"), "n/a") << "an integer entry is not a string";
}

TEST(PrefsTest, DamagedLinesAreSkippedAndTheRestKept) {
    const fs::path dir = fs::temp_directory_path() / ("octopad-prefs-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.txt").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "# Octopad preferences\ni\tsound\t1\ni\tbad\t12abc\nx\tunknown\t1\ns\tname\tOcto\\npad\n"
               "s\tbroken\tends with \\\ngarbage without tabs\ni\tbig\t99999999999\n";
    }
    Prefs p(file);
    EXPECT_TRUE(p.Load());
    EXPECT_EQ(p.GetInt("sound"), 1);
    EXPECT_EQ(p.GetString("name"), "Octo\npad");
    for (const char* k : {"bad", "unknown", "broken", "big"})
        EXPECT_FALSE(p.HasKey(k)) << k;
    fs::remove_all(dir);
}

TEST(PrefsTest, ACrashInTheMiddleOfAWriteLeavesAWholeFile) {
    // A child process rewrites a large preference over and over and is killed at some moment;
    // whatever the moment, the file holds one whole version, never a torn one.
    const fs::path dir = fs::temp_directory_path() / ("octopad-crash-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "prefs.txt").string();
    const std::string a(300000, 'a'), b(200000, 'b');
    {
        Prefs p(file);
        ASSERT_TRUE(p.SetString("big", a));
    }
    for (int round = 0; round < 6; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Prefs p(file);
            p.Load();
            for (int i = 0;; ++i)
                p.SetString("big", i % 2 ? a : b);
        }
        ::usleep(static_cast<useconds_t>(3000 + round * 7000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        Prefs after(file);
        ASSERT_TRUE(after.Load());
        const std::string v = after.GetString("big");
        EXPECT_TRUE(v == a || v == b) << "round " << round << ": a torn value of " << v.size() << " bytes";
        // A stray temporary file from the killed writer does not disturb the next write.
        ASSERT_TRUE(after.SetInt("round", round));
    }
    Prefs last(file);
    last.Load();
    EXPECT_EQ(last.GetInt("round"), 5);
    fs::remove_all(dir);
}

TEST(PrefsTest, AFailedWriteKeepsTheOldFileAndReportsIt) {
    // A folder in place of the temporary file's folder cannot be written: the setter says so.
    Prefs p("/proc/octopad-no-such-folder/prefs.txt");
    EXPECT_FALSE(p.SetInt("sound", 1));
    EXPECT_EQ(p.GetInt("sound"), 1) << "kept in memory for this run";
}
