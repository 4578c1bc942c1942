// One instance per data folder: the lock refuses a second holder, and a holder that dies
// without letting go (killed) leaves the folder free for the next one.
#include "app/storage/InstanceLock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using octopad::app::InstanceLock;

namespace {

// The process id keeps test runs at the same time apart, and removing the folder first clears what
// an earlier run with the same id left behind.
std::string FreshFolder(const std::string& aName) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("octopad-lock-" + aName + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

TEST(InstanceLockTest, ASecondInstanceIsRefusedUntilTheFirstLetsGo) {
    const std::string dir = FreshFolder("second");
    std::string error;
    InstanceLock first;
    ASSERT_TRUE(first.Acquire(dir, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(dir + "/octopad.lock"));
    {
        // Both locks live in one process, so the refusal must work between two objects and not
        // only between two programs.
        InstanceLock second;
        EXPECT_FALSE(second.Acquire(dir, error));
        EXPECT_FALSE(second.Held());
        EXPECT_NE(error.find("another Octopad is already running with the data folder " + dir),
                  std::string::npos)
            << error;
        InstanceLock elsewhere;
        EXPECT_TRUE(elsewhere.Acquire(FreshFolder("other"), error)) << "another folder is free: " << error;
    }
    // The first object still exists when the third tries, so it is Release that frees the folder,
    // not destruction.
    first.Release();
    InstanceLock third;
    EXPECT_TRUE(third.Acquire(dir, error)) << error;
    std::filesystem::remove_all(dir);
}

TEST(InstanceLockTest, AKilledInstanceLeavesTheFolderFree) {
    const std::string dir = FreshFolder("killed");
    // The child reports through this pipe once it has tried to lock. Without that, the parent
    // could try first and take the folder itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock lock;
        std::string error;
        const char held = lock.Acquire(dir, error) ? 1 : 0;
        (void)!write(ready[1], &held, 1);
        pause(); // until killed: the lock is never released by the program
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1) << "the child took the lock";
    std::string error;
    InstanceLock mine;
    EXPECT_FALSE(mine.Acquire(dir, error)) << "held by the running child";
    // SIGKILL cannot be caught, so no destructor or handler runs in the child, and the lock has to
    // vanish without the program's help.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child has really ended; trying again straight after the kill could still
    // find the lock held.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    // The same object was refused earlier, so a failed Acquire must leave it able to try again.
    EXPECT_TRUE(mine.Acquire(dir, error)) << "the killed instance's lock is gone: " << error;
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(dir);
}

TEST(InstanceLockTest, AFolderWithoutRoomForTheLockFileSaysWhy) {
    InstanceLock lock;
    std::string error;
    EXPECT_FALSE(lock.Acquire("/nonexistent-octopad-folder", error));
    // The comparison stops after the colon, leaving the reason that follows open.
    EXPECT_NE(error.find("cannot open the lock file /nonexistent-octopad-folder/octopad.lock: "),
              std::string::npos)
        << error;
}

} // namespace
