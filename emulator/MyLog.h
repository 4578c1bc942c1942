// The core's logger. It does nothing until a front end installs a sink (nesrun --verbose prints
// to stderr, the app writes a log file). Standard library only.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace octopad {

class MyLog {
  public:
    using Sink = std::function<void(const std::string&)>;

    MyLog() = default;

    static void log(const std::string& message);       // one line, tagged by the caller ("EMU: ...")
    static void logException(const std::exception& e); // a caught failure, as "EMU: <what>"
    static void setSink(Sink aSink);                   // install (or, with an empty sink, remove) the output
};

} // namespace octopad
