// The latency measurement log (see the header).
#include "engine/FrameLog.h"

#include <chrono>
#include <cstdlib>

#include "common/Log.h"
#include "engine/Texture.h"

namespace octopad::engine {

namespace {
// Writes timestamped key and present lines to a file opened once at construction; the file pointer
// doubles as the switch, and while it is null both calls write nothing.
long long NowNs() {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
}
} // namespace

FrameLog::FrameLog() {
    const char* path = std::getenv("OCTOPAD_FRAME_LOG");
    if (path == nullptr || *path == 0) return;
    // Mode "w" empties an existing file, so each run starts a new log.
    _file = std::fopen(path, "w");
    if (_file == nullptr) Log::Write(std::string("ENGINE: cannot write the frame log ") + path);
}

FrameLog::~FrameLog() {
    if (_file != nullptr) std::fclose(_file);
}

void FrameLog::Key(bool aPressed) {
    if (_file != nullptr) std::fprintf(_file, "key %lld %d\n", NowNs(), aPressed ? 1 : 0);
}

void FrameLog::Present(const std::vector<Texture*>& aLivePictures) {
    if (_file == nullptr) return;
    // Taken before the hashing, so the time spent walking the pixels doesn't delay the logged
    // moment.
    const long long now = NowNs();
    uint64_t hash = 1469598103934665603ull; // FNV-1a over the pixels
    for (const Texture* t : aLivePictures) {
        for (uint32_t p : t->Pixels()) {
            hash ^= p;
            hash *= 1099511628211ull;
        }
    }
    std::fprintf(_file, "present %lld %016llx\n", now, static_cast<unsigned long long>(hash));
    // One flush per present also pushes out the key lines buffered since the previous one.
    std::fflush(_file);
}

} // namespace octopad::engine
