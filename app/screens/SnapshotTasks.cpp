#include "app/screens/SnapshotTasks.h"

namespace octopad::app {

SnapshotTasks::SnapshotTasks(Hooks aHooks) : _hooks(std::move(aHooks)) {}

SnapshotTasks::~SnapshotTasks() {
    if (_worker.joinable()) _worker.join();
}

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
    if (_running && _workerDone.load(std::memory_order_acquire)) Complete();
    if (!_running && _request) {
        Request next = std::move(*_request);
        _request.reset();
        Start(next);
    }
    return Busy();
}

void SnapshotTasks::Finish() {
    if (!_running) return;
    Complete(); // joins the worker
}

void SnapshotTasks::Start(const Request& aRequest) {
    if (_hooks.pauseLoop) _hooks.pauseLoop();
    _current = aRequest;
    _running = true;
    _workerDone.store(false, std::memory_order_relaxed);
    _workerOk = false;
    _workerError.clear();
    _waitData.clear();
    if (_worker.joinable()) _worker.join();
    // The snapshot is taken here, on the main thread with the loop stopped: nothing else
    // touches the machine meanwhile, and the bytes are those of a stopped machine.
    std::optional<Bytes> snapshot;
    if (aRequest.kind == Kind::Save && _hooks.takeSnapshot) snapshot = _hooks.takeSnapshot();
    _worker = std::thread([this, request = aRequest, data = std::move(snapshot)] {
        if (request.kind == Kind::Save) {
            if (!data || data->empty()) {
                _workerError = "Could not save: the game state could not be read.";
            } else if (!_hooks.writeFile || !_hooks.writeFile(request.path, *data)) {
                _workerError = "Could not save: the file could not be written (disk full?).";
            } else {
                _workerOk = true;
            }
        } else {
            std::optional<Bytes> bytes = _hooks.readFile ? _hooks.readFile(request.path) : std::nullopt;
            if (!bytes || bytes->empty()) {
                _workerError = "Could not load: the save file is missing or unreadable.";
            } else {
                _waitData = std::move(*bytes);
                _workerOk = true;
            }
        }
        _workerDone.store(true, std::memory_order_release);
    });
}

void SnapshotTasks::Complete() {
    if (_worker.joinable()) _worker.join();
    _running = false;
    std::string message;
    if (!_workerOk) {
        message = _workerError;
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
        const bool ok = _hooks.restoreSnapshot && _hooks.restoreSnapshot(_waitData);
        _waitData.clear();
        if (ok) {
            ++_loaded;
            message = "Game loaded.";
        } else {
            _workerOk = false;
            message = "Could not load: the save file is damaged or belongs to a missing game.";
        }
    }
    if (!_workerOk) ++_failed;
    if (_hooks.message) _hooks.message(message);
}

} // namespace octopad::app
