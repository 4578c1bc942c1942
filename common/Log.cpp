// The log's sink behind a mutex, so that any thread (the emulation loop, the audio thread, a
// task's worker) may write.
#include "common/Log.h"

#include <mutex>

namespace octopad {

namespace {
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
Log::Sink& TheSink() {
    static Log::Sink sink;
    return sink;
}
} // namespace

void Log::Write(const std::string& aLine) {
    std::lock_guard lock(SinkMutex());
    if (TheSink()) TheSink()(aLine);
}

void Log::WriteException(std::string_view aTag, const std::exception& aError) {
    Write(std::string(aTag) + ": " + aError.what());
}

void Log::SetSink(Sink aSink) {
    std::lock_guard lock(SinkMutex());
    TheSink() = std::move(aSink);
}

} // namespace octopad
