// The play screen's save and load tasks, one at a time. Main thread: requests, the per-tick
// dispatch, taking and restoring snapshots; one worker at a time (a TaskUtils task) for the
// file work (writing a snapshot, reading one). A save takes the snapshot with the emulation loop
// stopped and writes the thumbnail only after the snapshot file was written; a load restores on
// the main thread with the loop stopped. A request made while a task runs waits for it (so a
// load of the slot being saved reads the new file), and a newer request replaces one not
// started yet. Every outcome reaches the user through the message hook, with its severity; on
// a failure the game goes on unchanged.
#pragma once

#include "app/screens/MessageSeverity.h"
#include "common/TaskUtils.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace octopad::app {

class SnapshotTasks {
  public:
    using Bytes = std::vector<uint8_t>;
    struct Hooks {
        std::function<void()> pauseLoop;                                  // returns when no frame runs
        std::function<std::optional<Bytes>()> takeSnapshot;               // main thread, loop stopped
        std::function<int(const std::string&, const Bytes&)> writeFile;   // worker, atomic: 0 or an errno
        std::function<std::optional<Bytes>(const std::string&)> readFile; // worker
        std::function<bool(const Bytes&)> restoreSnapshot;                // main thread, loop stopped
        std::function<bool(const std::string&)> writeThumbnail;           // main thread, after the file
        std::function<void(const std::string&, MessageSeverity)> message; // main thread
    };

    explicit SnapshotTasks(Hooks aHooks);
    ~SnapshotTasks(); // waits for a running worker: an in-flight save completes
    SnapshotTasks(const SnapshotTasks&) = delete;
    SnapshotTasks& operator=(const SnapshotTasks&) = delete;

    // aPath: the snapshot file; a save writes aPath + ".png" beside it.
    void RequestSave(const std::string& aPath);
    void RequestLoad(const std::string& aPath);
    // One fixed tick: finishes a completed worker, starts the next request. Returns true
    // while a task is requested or running (the caller must not resume the loop then).
    bool Dispatch();
    bool Busy() const { return _request.has_value() || _running; }
    // Blocks until the running worker (if any) is finished and handled.
    void Finish();

    // What the user is told when writing a snapshot failed with aErrorCode (an errno).
    static std::string SaveFailure(int aErrorCode);

    // Outcome counters, for tests and the log.
    int Saved() const { return _saved; }
    int Loaded() const { return _loaded; }
    int Failed() const { return _failed; }

  private:
    enum class Kind { Save, Load };
    struct Request {
        Kind kind;
        std::string path;
    };
    // What the worker found: written on the worker, read on the main thread after its task ended.
    struct WorkResult {
        bool ok = false;
        std::string error; // the message when not ok
        Bytes data;        // a load's file
    };
    void Start(const Request& aRequest);
    WorkResult Work(const Request& aRequest, const std::optional<Bytes>& aSnapshot) const;
    void Complete();

    Hooks _hooks;
    std::optional<Request> _request; // main thread only
    bool _running = false;           // main thread only
    Request _current{Kind::Save, {}};
    WorkResult _result;
    int _saved = 0, _loaded = 0, _failed = 0;
    TaskUtils::Task _worker; // last: destroyed (waited for) before what it uses
};

} // namespace octopad::app
