// The core's logger: a sink behind a mutex, so any thread may log.
#include "emulator/MyLog.h"

#include <mutex>

namespace octopad {

namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
MyLog::Sink& sink() {
    static MyLog::Sink s;
    return s;
}
} // namespace

void MyLog::log(const std::string& message) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink()) sink()(message);
}

void MyLog::logException(const std::exception& e) {
    log(std::string("EMU: ") + e.what());
}

void MyLog::setSink(Sink aSink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(aSink);
}

} // namespace octopad
