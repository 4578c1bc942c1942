// The log of the whole program: the core, the engine and the app write one line per event with
// a module tag ("EMU: ", "ENGINE: ", "AUDIO: "). It does nothing until a front end installs a
// sink (nesrun --verbose prints to stderr, the app writes a log file in its data folder). Safe to
// call from any thread. Standard library only.
//   Log::Write(line)             one line, tagged by the caller
//   Log::WriteException(tag, e)  a caught failure, as "<tag>: <what>"
//   Log::SetSink(sink)           install (or, with an empty sink, remove) the output
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace octopad {

class Log {
  public:
    using Sink = std::function<void(const std::string&)>;

    static void Write(const std::string& aLine);
    static void WriteException(std::string_view aTag, const std::exception& aError);
    static void SetSink(Sink aSink);
};

} // namespace octopad
