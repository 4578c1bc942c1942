#include "app/screens/SnapshotTasks.h"

#include <cerrno>
#include <exception>
#include <system_error>

namespace octopad::app {

SnapshotTasks::SnapshotTasks(Hooks aHooks) : _hooks(std::move(aHooks)) {}

SnapshotTasks::~SnapshotTasks() = default; // _worker, the last member, waits for its thread first

void SnapshotTasks::RequestSave(const std::string& aPath) {
    // A second tap on the same slot while its save is queued or running saves once.
    if (_request && _request->kind == Kind::Save && _request->path == aPath) return;
    if (!_request && _running && _current.kind == Kind::Save && _current.path == aPath) return;
    _request = Request{Kind::Save, aPath};
}

void SnapshotTasks::RequestLoad(const std::string& aPath) {
    _request = Request{Kind::Load, aPath};
}

bool SnapshotTasks::Dispatch() {
    if (_running && _worker.IsDone()) Complete();
    if (!_running && _request) {
        Request next = std::move(*_request);
        _request.reset();
        Start(next);
    }
    return Busy();
}

void SnapshotTasks::Finish() {
    if (!_running) return;
    Complete(); // waits for the worker
}

void SnapshotTasks::Start(const Request& aRequest) {
    if (_hooks.pauseLoop) _hooks.pauseLoop();
    _current = aRequest;
    _running = true;
    _result = WorkResult{};
    // The snapshot is taken here, on the main thread with the loop stopped: nothing else
    // touches the machine meanwhile, and the bytes are those of a stopped machine.
    std::optional<Bytes> snapshot;
    if (aRequest.kind == Kind::Save && _hooks.takeSnapshot) snapshot = _hooks.takeSnapshot();
    _worker = TaskUtils::DoAsync(
        [this, request = aRequest, data = std::move(snapshot)] { _result = Work(request, data); });
}

std::string SnapshotTasks::SaveFailure(int aErrorCode) {
    switch (aErrorCode) {
    case EACCES:
    case EPERM: return "Could not save: no permission to write in the data folder.";
    case EROFS: return "Could not save: the data folder is read-only.";
    case EISDIR: return "Could not save: a folder is in the way of the slot's file.";
    case ENOSPC:
    case EDQUOT: return "Could not save: the disk is full.";
    case ENOENT:
    case ENOTDIR: return "Could not save: the data folder is gone.";
    default: return "Could not save: " + std::error_code(aErrorCode, std::generic_category()).message() + ".";
    }
}

SnapshotTasks::WorkResult SnapshotTasks::Work(const Request& aRequest,
                                              const std::optional<Bytes>& aSnapshot) const {
    WorkResult result;
    if (aRequest.kind == Kind::Save) {
        if (!aSnapshot || aSnapshot->empty()) {
            result.error = "Could not save: the game state could not be read.";
        } else if (const int code = _hooks.writeFile ? _hooks.writeFile(aRequest.path, *aSnapshot) : EIO;
                   code != 0) {
            result.error = SaveFailure(code);
        } else {
            result.ok = true;
        }
    } else {
        std::optional<Bytes> bytes = _hooks.readFile ? _hooks.readFile(aRequest.path) : std::nullopt;
        if (!bytes || bytes->empty()) {
            result.error = "Could not load: the save file is missing or unreadable.";
        } else {
            result.data = std::move(*bytes);
            result.ok = true;
        }
    }
    return result;
}

void SnapshotTasks::Complete() {
    try {
        _worker.Wait();
    } catch (const std::exception& e) {
        _result = WorkResult{};
        _result.error = std::string(_current.kind == Kind::Save ? "Could not save: " : "Could not load: ") +
                        e.what() + ".";
    }
    _running = false;
    std::string message;
    MessageSeverity severity = MessageSeverity::Info;
    if (!_result.ok) {
        message = _result.error;
        severity = MessageSeverity::Error;
    } else if (_current.kind == Kind::Save) {
        // The thumbnail follows the snapshot it shows, never the other way round.
        if (_hooks.writeThumbnail && !_hooks.writeThumbnail(_current.path + ".png")) {
            message = "Saved, but the slot picture could not be written.";
        } else {
            message = "Game saved.";
        }
        ++_saved;
    } else {
        // The loop is still stopped: the restore replaces the machine with no frame running.
        const bool ok = _hooks.restoreSnapshot && _hooks.restoreSnapshot(_result.data);
        _result.data.clear();
        if (ok) {
            ++_loaded;
            message = "Game loaded.";
        } else {
            message = "Could not load: the save file is damaged or belongs to a missing game.";
            severity = MessageSeverity::Error;
        }
    }
    if (severity == MessageSeverity::Error) ++_failed;
    if (_hooks.message) _hooks.message(message, severity);
}

} // namespace octopad::app
