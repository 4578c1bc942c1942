// The engine's log sink, guarded so the audio thread may log too.
#include "engine/Log.h"

#include <mutex>

namespace octopad::engine {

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

void Log::SetSink(Sink aSink) {
    std::lock_guard lock(SinkMutex());
    TheSink() = std::move(aSink);
}

void Log::Write(const std::string& aLine) {
    std::lock_guard lock(SinkMutex());
    if (TheSink()) TheSink()(aLine);
}

} // namespace octopad::engine
