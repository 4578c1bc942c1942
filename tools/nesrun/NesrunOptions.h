// Command-line options of nesrun. Every option is one row of a table (name, value, help,
// what it sets), so a new option is one new row and one new field.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace octopad {

// Bad command-line input; nesrun prints the message and exits with status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class NesrunOptions {
  public:
    std::string romPath;
    std::optional<std::string> tracePath; // --trace FILE
    std::optional<int32_t> startPc;       // --start-pc HEX
    std::optional<int64_t> steps;         // --steps N
    bool verbose = false;                 // --verbose
    // Frame runs (frames count from 1 at power-on).
    std::optional<int64_t> frames;                           // --frames N
    std::vector<std::pair<int64_t, std::string>> pngs;       // --png K:FILE (repeatable)
    bool hash = false;                                       // --hash
    std::optional<std::string> inputPath;                    // --input FILE
    std::vector<std::pair<int64_t, std::string>> saveStates; // --save-state K:FILE (repeatable)
    std::optional<std::string> loadState;                    // --load-state FILE
    bool testRom = false;                                    // --test-rom
    std::optional<int32_t> resultByte;                       // --result-byte HEX (zero-page address)
    bool screenText = false;                                 // --screen-text
    std::optional<int64_t> maxFrames;                        // --max-frames N
    bool bench = false;                                      // --bench
    bool skipAlternate = false;                              // --skip-alternate
    std::optional<std::string> wavPath;                      // --wav FILE
    bool noSound = false;                                    // --no-sound
    bool noIdleSkip = false;                                 // --no-idle-skip
    bool dotPath = false;                                    // --dot-path
    bool help = false;                                       // --help

    struct Option {
        const char* name;      // "--trace"
        const char* valueName; // "FILE", or nullptr for a flag
        const char* help;
        std::function<void(NesrunOptions&, const std::string&)> apply;
    };
    static const std::vector<Option>& table();

    // Raises UsageError with a one-line message.
    static NesrunOptions parse(const std::vector<std::string>& args);
    static std::string helpText();

    // Value parsers shared by the rows.
    static int64_t parseCount(const std::string& option, const std::string& value);
    static int32_t parseAddress(const std::string& option, const std::string& value);
    // K:FILE of --png and --save-state: a frame number of 1 or more, a colon, a file name.
    static std::pair<int64_t, std::string> parseFrameFile(const std::string& option,
                                                          const std::string& value);

    // Frames a test ROM in the $6000 mode may run before nesrun gives up (the slowest public
    // ROM, official_only, needs 3600).
    static constexpr int64_t DEFAULT_MAX_FRAMES = 7200;
    static constexpr int64_t DEFAULT_BENCH_FRAMES = 3000;
};

} // namespace octopad
