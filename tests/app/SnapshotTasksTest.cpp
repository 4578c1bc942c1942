/*
 * Drives SnapshotTasks with hooks backed by an in-memory World in place of the real machine and
 * disk. A test queues work with RequestSave or RequestLoad, pumps Dispatch until it returns false,
 * then checks the file map, the state byte, the logged messages and the counters. Every World is
 * declared before the SnapshotTasks that uses it, so the tasks are destroyed first and the this
 * pointer captured by the hooks stays valid.
 */
#include "app/screens/SnapshotTasks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace octopad::app;
using Bytes = SnapshotTasks::Bytes;

namespace {

// A fake machine and disk: the "machine state" is one byte; files live in a map.
struct World {
    // Held by the three file hooks, since a worker may be inside one while the test thread goes
    // on. Tests that read files without it do so after RunUntilIdle.
    std::mutex lock;
    std::map<std::string, Bytes> files;
    uint8_t state = 1;
    bool loopRunning = true;
    // Zero lets writes succeed. Any other value is returned before the map is touched, so the old
    // slot content survives.
    int failWrites = 0; // the errno a write fails with
    bool emptySnapshot = false;
    bool failThumbnail = false;
    bool throwOnRead = false;
    int writeDelayMs = 0;
    std::vector<std::string> log;

    SnapshotTasks::Hooks Hooks() {
        SnapshotTasks::Hooks h;
        // The flag stays false once cleared, so the checks in takeSnapshot and restoreSnapshot
        // hold for the rest of that World's life.
        h.pauseLoop = [this] { loopRunning = false; };
        h.takeSnapshot = [this]() -> std::optional<Bytes> {
            EXPECT_FALSE(loopRunning) << "snapshot taken while a frame may run";
            // This is a present optional holding no bytes, not nullopt; the "no snapshot" case
            // expects it to be refused all the same.
            if (emptySnapshot) return Bytes{};
            // The leading 0xAB is the mark restoreSnapshot looks for: state 7 is saved as AB 07.
            return Bytes{0xAB, state};
        };
        h.writeFile = [this](const std::string& p, const Bytes& b) {
            // The sleep comes before the lock, so a slow write does not block other users of the
            // map.
            std::this_thread::sleep_for(std::chrono::milliseconds(writeDelayMs));
            std::lock_guard<std::mutex> g(lock);
            if (failWrites != 0) return failWrites;
            files[p] = b;
            return 0;
        };
        h.readFile = [this](const std::string& p) -> std::optional<Bytes> {
            std::lock_guard<std::mutex> g(lock);
            if (throwOnRead) throw std::runtime_error("out of memory");
            auto it = files.find(p);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        h.restoreSnapshot = [this](const Bytes& b) {
            EXPECT_FALSE(loopRunning) << "restore while a frame may run";
            // Size is tested first, so b[0] is not read from an empty buffer. The damaged case's
            // three bytes 00 13 37 already fail on size.
            if (b.size() != 2 || b[0] != 0xAB) return false; // damaged: machine unchanged
            state = b[1];
            return true;
        };
        h.writeThumbnail = [this](const std::string& p) {
            std::lock_guard<std::mutex> g(lock);
            // Dropping four characters removes ".png": "slot3.save.png" must find "slot3.save"
            // already in the map.
            EXPECT_TRUE(files.count(p.substr(0, p.size() - 4))) << "thumbnail before its snapshot";
            if (failThumbnail) return false;
            files[p] = Bytes{0x89};
            return true;
        };
        // Each message as the user sees it: failures are marked as errors by the tasks.
        h.message = [this](const std::string& m, MessageSeverity aSeverity) {
            log.push_back((aSeverity == MessageSeverity::Error ? "error: " : "") + m);
        };
        return h;
    }
};

// Pumps Dispatch at 1 ms or more per round, at most 2000 rounds, so a stuck worker fails the test
// instead of looping forever. A failed ASSERT leaves only this helper; the calling test runs on.
void RunUntilIdle(SnapshotTasks& aTasks) {
    for (int i = 0; i < 2000 && aTasks.Dispatch(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(aTasks.Busy());
}

} // namespace

TEST(SnapshotTasksTest, SaveThenLoadTheSameSlotReadsTheNewFile) {
    World w;
    // Keeps the save in its write while the load is requested. The map starts empty, so a load
    // that overtook the save would log a missing file.
    w.writeDelayMs = 20;
    SnapshotTasks tasks(w.Hooks());
    w.state = 7;
    tasks.RequestSave("slot3.save");
    tasks.Dispatch(); // save worker running
    w.state = 9;      // played on (in the real screen the loop is stopped meanwhile)
    tasks.RequestLoad("slot3.save");
    RunUntilIdle(tasks);
    // The 9 set after Dispatch is gone: the snapshot held 7, and the load put it back.
    EXPECT_EQ(w.state, 7);
    EXPECT_EQ(w.files["slot3.save"], (Bytes{0xAB, 7}));
    EXPECT_TRUE(w.files.count("slot3.save.png"));
    EXPECT_EQ(w.log, (std::vector<std::string>{"Game saved.", "Game loaded."}));
}

TEST(SnapshotTasksTest, FailuresAreToldAndChangeNothing) {
    struct Case {
        const char* what;
        int failWrites; // the errno of a failed write: the message says what it means
        bool emptySnapshot;
        // Empty means the slot has no file at all, not a file of zero bytes.
        Bytes existing; // slot content before
        bool load;
        const char* message;
    };
    const Case cases[] = {
        {"disk full", ENOSPC, false, {0xAB, 5}, false, "error: Could not save: the disk is full."},
        {"read-only folder",
         EACCES,
         false,
         {0xAB, 5},
         false,
         "error: Could not save: no permission to write in the data folder."},
        {"read-only disk",
         EROFS,
         false,
         {0xAB, 5},
         false,
         "error: Could not save: the data folder is read-only."},
        {"folder in the slot's place",
         EISDIR,
         false,
         {},
         false,
         "error: Could not save: a folder is in the way of the slot's file."},
        {"data folder gone", ENOENT, false, {}, false, "error: Could not save: the data folder is gone."},
        {"another failure", EIO, false, {0xAB, 5}, false, "error: Could not save: Input/output error."},
        {"no snapshot",
         0,
         true,
         {0xAB, 5},
         false,
         "error: Could not save: the game state could not be read."},
        {"damaged file",
         0,
         false,
         {0x00, 0x13, 0x37},
         true,
         "error: Could not load: the save file is damaged or belongs to a missing game."},
        {"missing file",
         0,
         false,
         {},
         true,
         "error: Could not load: the save file is missing or unreadable."},
    };
    for (const Case& c : cases) {
        World w;
        w.failWrites = c.failWrites;
        w.emptySnapshot = c.emptySnapshot;
        if (!c.existing.empty()) w.files["slot3.save"] = c.existing;
        SnapshotTasks tasks(w.Hooks());
        // 42 differs from the 5 stored in the slots, so both a wrongful restore and a wrongful
        // overwrite would show.
        w.state = 42;
        if (c.load)
            tasks.RequestLoad("slot3.save");
        else
            tasks.RequestSave("slot3.save");
        RunUntilIdle(tasks);
        EXPECT_EQ(w.log, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(w.state, 42) << c.what;
        EXPECT_FALSE(w.files.count("slot3.save.png")) << c.what;
        if (!c.existing.empty())
            EXPECT_EQ(w.files["slot3.save"], c.existing) << c.what;
        else
            EXPECT_FALSE(w.files.count("slot3.save")) << c.what;
        EXPECT_EQ(tasks.Failed(), 1) << c.what;
    }
}

// A missing slot picture is news, not a failure (the snapshot is saved); a worker that throws
// is a failure told to the user, not the end of the program.
TEST(SnapshotTasksTest, APictureFailureIsNewsAndAThrowingWorkerAFailure) {
    World w;
    w.failThumbnail = true;
    SnapshotTasks tasks(w.Hooks());
    tasks.RequestSave("slot3.save");
    RunUntilIdle(tasks);
    EXPECT_TRUE(w.files.count("slot3.save"));
    // Changed only once the tasks are idle, so no worker reads the flag at the same time.
    w.throwOnRead = true;
    tasks.RequestLoad("slot3.save");
    RunUntilIdle(tasks);
    // The exception's what() text becomes the reason in the message, with a full stop added.
    EXPECT_EQ(w.log, (std::vector<std::string>{"Saved, but the slot picture could not be written.",
                                               "error: Could not load: out of memory."}));
    // The save counts as done although its picture failed; only the load raises Failed.
    EXPECT_EQ(tasks.Saved(), 1);
    EXPECT_EQ(tasks.Failed(), 1);
}

TEST(SnapshotTasksTest, DoubleSaveSavesOnceAndNewerRequestReplacesAQueuedOne) {
    World w;
    w.writeDelayMs = 10;
    SnapshotTasks tasks(w.Hooks());
    tasks.RequestSave("slot1.save");
    tasks.RequestSave("slot1.save");
    tasks.Dispatch();
    tasks.RequestSave("slot1.save"); // while it runs
    tasks.RequestSave("slot2.save"); // queued, then replaced
    tasks.RequestSave("slot4.save");
    RunUntilIdle(tasks);
    // The two are slot1 and slot4: neither repeat of slot1 adds a save, and slot2 gives way while
    // it still waits.
    EXPECT_EQ(tasks.Saved(), 2);
    EXPECT_TRUE(w.files.count("slot1.save"));
    EXPECT_FALSE(w.files.count("slot2.save"));
    EXPECT_TRUE(w.files.count("slot4.save"));
}

// Destroying the owner mid-save: the in-flight save completes (and nothing touches freed memory).
TEST(SnapshotTasksTest, DestructionWaitsForTheWorker) {
    for (int i = 0; i < 50; ++i) {
        World w;
        // Delays of 0, 1 and 2 ms vary how far the worker has got when the destructor runs.
        w.writeDelayMs = i % 3;
        {
            // The inner block ends the tasks while World is still alive, so the file must be there
            // right after it.
            SnapshotTasks tasks(w.Hooks());
            tasks.RequestSave("slot0.save");
            tasks.Dispatch();
        }
        std::lock_guard<std::mutex> g(w.lock);
        EXPECT_TRUE(w.files.count("slot0.save"));
    }
}
