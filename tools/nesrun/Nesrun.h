// The headless runner: loads an image from a file into a machine and runs it as the options
// say. Messages go to the given streams; run() returns the process exit status.
#pragma once

#include "tools/nesrun/NesrunOptions.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace octopad {

class NES;
class AudioCapture;

class Nesrun {
  public:
    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_FAILED = 1; // a test ROM failed or ran out of frames
    static constexpr int EXIT_BAD_INPUT = 2;
    static constexpr int EXIT_CRASHED = 3; // the game stopped on an invalid opcode
    // Larger files cannot be iNES images (255 x 16 KB + 255 x 8 KB + header and trainer).
    static constexpr size_t MAX_ROM_FILE = 8 * 1024 * 1024;

    Nesrun(NesrunOptions aOptions, std::ostream& aOut, std::ostream& aErr);
    ~Nesrun();

    int run();
    // Reads a whole image or snapshot file (a regular file only, never waiting on a FIFO);
    // raises UsageError with the reason.
    static std::vector<uint8_t> readFile(const std::string& path);

  private:
    void load();
    int runSteps();
    int runFrames();
    void saveState(const std::string& path); // raises UsageError
    void loadState(const std::string& path); // raises UsageError
    void describe();

    NesrunOptions _options;
    std::ostream& _out;
    std::ostream& _err;
    std::unique_ptr<NES> _nes;
    std::string _status;                             // last status text of the machine
    const std::vector<uint32_t>* _picture = nullptr; // the last picture handed out by the machine
    int64_t _pictureFrame = 0;                       // the frame it belongs to
    std::unique_ptr<AudioCapture> _audio;            // the run's sound, when --hash or --wav asks for it
    std::optional<std::string> _gameReadError;       // why a game a snapshot names could not be read
};

} // namespace octopad
