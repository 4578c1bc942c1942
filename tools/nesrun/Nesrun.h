// The headless runner: loads an image from a file into a machine and runs it as the options
// say. Messages go to the given streams; run() returns the process exit status.
#pragma once

#include "tools/nesrun/NesrunOptions.h"

#include <iosfwd>
#include <memory>

namespace octopad {

class NES;

class Nesrun {
public:
    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_CRASHED = 1; // the game stopped on an invalid opcode
    static constexpr int EXIT_BAD_INPUT = 2;
    // Larger files cannot be iNES images (255 x 16 KB + 255 x 8 KB + header and trainer).
    static constexpr size_t MAX_ROM_FILE = 8 * 1024 * 1024;

    Nesrun(NesrunOptions aOptions, std::ostream& aOut, std::ostream& aErr);
    ~Nesrun();

    int run();
    // Reads a whole image file; raises UsageError with the reason.
    static std::vector<uint8_t> readFile(const std::string& path);

private:
    void load();
    int runSteps();
    void describe();

    NesrunOptions _options;
    std::ostream& _out;
    std::ostream& _err;
    std::unique_ptr<NES> _nes;
    std::string _status; // last status text of the machine
};

} // namespace octopad
