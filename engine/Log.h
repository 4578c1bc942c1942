// The engine's log: one line per event with a module tag ("ENGINE:", "AUDIO:"). It does
// nothing until a front end installs a sink (the app writes a log file in its data folder).
// Safe to call from any thread.
#pragma once

#include <functional>
#include <string>

namespace octopad::engine {

class Log {
  public:
    using Sink = std::function<void(const std::string&)>;
    static void SetSink(Sink aSink);
    static void Write(const std::string& aLine);
};

} // namespace octopad::engine
